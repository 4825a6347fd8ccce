<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:output method="html"/>
<xsl:template match="/">
 <html><body><h2>Installation's own layout</h2><xsl:apply-templates select="report/*/line"/></body></html>
</xsl:template>
<xsl:template match="line"><p><xsl:value-of select="."/></p></xsl:template>
</xsl:stylesheet>
