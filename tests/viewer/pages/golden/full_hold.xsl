<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:output method="html"/>
<xsl:template match="/">
 <style>
  @media print {
   STRONG {display: none}
   CENTER {page-break-before: always}
   HR {display: none}
   BODY {font-family: "Courier New";
         font-size: 10pt; font-weight: 400;
         line-height: 1.8em; white-space: nowrap}
   A {color: black; text-decoration: none}
  }
  @media screen {
   BODY {font-family: "Courier New";
       font-size: 10pt; font-weight: 400;
         line-height: 1.2em; white-space: nowrap}
  }
 </style>
 <!-- Script to open/close drill down blocks -->
 <script>
  function ToggleView (row_id, image_id)
   {
   if (row_id.style.display == "block")
    { row_id.style.display = "none"; image_id.src = "talvex:image/open.gif" }
   else
    { row_id.style.display = "block"; image_id.src = "talvex:image/close.gif" }
   }
 </script>
<script type="text/javascript" data-event="onload">
window.addEventListener("load", function () {
    var body = document.body, keepTop = document.getElementById("KeepTop"),
        keepBottom = document.getElementById("KeepBottom");
    body.style.overflowY = "hidden";
    body.style.zoom = body.clientWidth / keepBottom.offsetWidth;
    keepBottom.style.height = (body.clientHeight - keepTop.clientHeight) + "px";
});
</script>
<body id="body" topmargin="0" leftmargin="0" alink="blue" vlink="blue">
  <xsl:apply-templates/>
 </body>
</xsl:template>
<!-- Suppress all undefined sections -->
<xsl:template match="/report/*">
</xsl:template>
<!-- Process a page break -->
<xsl:template match="/report/page">
 <CENTER><HR/></CENTER>
</xsl:template>
<!-- Process a soft (auto generated) page break -->
<xsl:template match="/report/soft_page">
 <CENTER><HR/></CENTER>
</xsl:template>
<!-- Process a soft line break (skip to) -->
<xsl:template match="/report/br">
 <br/>
</xsl:template>
<!-- Section: /report/detail -->
<xsl:template match="/report/detail">
<div id="KeepBottom" style="bottom-margin:0ex; height:10px; overflow-x:visible; overflow-y:auto; width:161.400000ex">
<xsl:apply-templates select="./report_finished|./finish_report|./summary_print|./trans_summary|./skip_one|./total_tax_by_account|./account_details"/>
 <div style="left: 0.0ex; position: absolute"><xsl:value-of select="./region"/></div>
 <br/>
 <xsl:apply-templates select="./cust"/>
 <b><div style="left: 34.8ex; position: absolute; text-align:right; width: 12.0ex"><xsl:value-of select="./total_sum"/></div></b>
 <br/>
 <b><div style="left: 34.8ex; position: absolute; text-align:right; width: 12.0ex"><xsl:value-of select="./total_sum_1"/></div></b>
 <br/>
 <br/>
</div>
</xsl:template>
<!-- Section: /report/detail/cust -->
<xsl:template match="/report/detail/cust">
 <div style="color:#ff0000">
 <xsl:if test="./notes">
 <div style="left: 0; position: absolute">
  <strong><img src="talvex:image/close.gif">
   <xsl:attribute name="id">I<xsl:value-of select="@tag"/></xsl:attribute>
   <xsl:attribute name="onclick">ToggleView(S<xsl:value-of select="@tag"/>,I<xsl:value-of select="@tag"/>)</xsl:attribute>
  </img></strong>
 </div>
 </xsl:if>
 <div style="left: 2.4ex; position: absolute"><a href="#cust_no" style="color:#ff0000"><xsl:attribute name="href">talvex:"<xsl:value-of select="/report/report_info/data_dir"/>" "custview" "<xsl:value-of select="xtra_drill_01"/>" "<xsl:value-of select="./cust_no"/>" "" ""</xsl:attribute>
<xsl:value-of select="./cust_no"/></a></div>
 <div style="left: 8.4ex; position: absolute"><xsl:value-of select="./name"/></div>
 <u><div style="left: 34.8ex; position: absolute; text-align:right; width: 12.0ex"><xsl:value-of select="./_2nd_balance"/></div></u>
 <div style="left: 58.8ex; position: absolute"><xsl:value-of select="./ln1_expr_50"/></div>
 <br/>
 <div style="DISPLAY: none"><xsl:attribute name="id">S<xsl:value-of select="@tag"/></xsl:attribute>
 <xsl:apply-templates select="./notes"/>
 </div>
 </div>
</xsl:template>
<!-- Section: /report/detail/cust/notes -->
<xsl:template match="/report/detail/cust/notes">
 <i><div style="left: 4.8ex; position: absolute"><xsl:value-of select="./note"/></div></i>
 <br/>
</xsl:template>
<!-- Section: /report/page_header -->
<xsl:template match="/report/page_header">
<div id="KeepTop" style="width:1ex">
 <div class="page_header">
 <b><div style="left: 0.0ex; position: absolute">Customer&#160;list</div></b>
 <div style="left: 82.8ex; position: absolute; text-align:right; width: 6.0ex"><xsl:value-of select="./pageno"/></div>
 <br/>
 </div>
</div>
</xsl:template>
</xsl:stylesheet>
