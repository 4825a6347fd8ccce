<?xml version="1.0"?>
<xsl:stylesheet version="1.0">
<xsl:template match="/">page</xsl:template>
</xsl:stylesheet>
