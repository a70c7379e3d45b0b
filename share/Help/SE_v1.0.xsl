<?xml version="1.0" encoding="UTF-8"?>
<!-- Brevoria: Notifica di esito committente: scarto o accettazione (SE) of the exchange system. The templates are shared (notifiche_comune.xsl). -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:include href="notifiche_comune.xsl"/>
<xsl:output method="html" encoding="UTF-8" indent="yes"/>
<xsl:template match="/">
<html>
<head>
<title>Notifica del Sistema di Interscambio</title>
<xsl:call-template name="stile"/>
</head>
<body>
<xsl:call-template name="notifica"><xsl:with-param name="tipo" select="'SE'"/></xsl:call-template>
</body>
</html>
</xsl:template>
</xsl:stylesheet>
