<?xml version="1.0" encoding="UTF-8"?>
<!-- Brevoria: FatturaPA, versione 1.2. The templates are shared by every version (fatturapa_comune.xsl). -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:include href="fatturapa_comune.xsl"/>
<xsl:output method="html" encoding="UTF-8" indent="yes"/>
<xsl:template match="/">
<html>
<head>
<title>Fattura elettronica</title>
<xsl:call-template name="stile"/>
</head>
<body>
<xsl:call-template name="fattura"><xsl:with-param name="versione-foglio" select="'1.2'"/></xsl:call-template>
</body>
</html>
</xsl:template>
</xsl:stylesheet>
