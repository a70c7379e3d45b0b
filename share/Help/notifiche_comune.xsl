<?xml version="1.0" encoding="UTF-8"?>
<!--
  Brevoria: templates shared by the stylesheets of the exchange system's notifications (NS, MT, RC,
  MC, SE, NE, EC, DT, AT). The kind of notification is read from the root element, whatever its
  namespace; every element is shown with an Italian label and the list of errors as a table.
-->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">

<xsl:template name="stile">
<style type="text/css">
body { font-family: Arial, Helvetica, sans-serif; font-size: 10pt; color: #202020; background-color: #ffffff; }
h1 { font-size: 15pt; color: #1f3f6f; margin-bottom: 2px; }
h3 { font-size: 11pt; color: #1f3f6f; border-bottom: 1px solid #1f3f6f; margin-top: 12px; margin-bottom: 3px; }
table { border-collapse: collapse; margin-bottom: 4px; }
th, td { border: 1px solid #b0b8c8; padding: 2px 4px; vertical-align: top; }
th { background-color: #e6ebf3; text-align: left; }
table.dati th { width: 280px; font-weight: normal; }
p.sottotitolo { color: #505050; margin-top: 0px; }
p.esito { font-size: 12pt; font-weight: bold; }
span.codice { font-family: "Courier New", monospace; }
</style>
</xsl:template>

<xsl:template name="notifica">
  <xsl:param name="tipo"/>
  <xsl:for-each select="/*">
    <h1><xsl:apply-templates select="." mode="titolo"><xsl:with-param name="tipo" select="$tipo"/></xsl:apply-templates></h1>
    <p class="sottotitolo">
      <xsl:text>Messaggio del Sistema di Interscambio</xsl:text>
      <xsl:if test="@versione"> &#8212; versione <xsl:value-of select="@versione"/></xsl:if>
    </p>
    <xsl:if test="Esito|EsitoCommittente/Esito">
      <p class="esito">Esito: <xsl:apply-templates select="(Esito|EsitoCommittente/Esito)[1]" mode="valore"/></p>
    </xsl:if>
    <xsl:call-template name="gruppo"/>
  </xsl:for-each>
</xsl:template>

<!-- A group: its values and inner groups in the order of the file; each run of values between two
     inner groups makes one table (a run longer than 500 values, which no real notification holds,
     one table for each 500 of its positions). Every step looks only at the element just before or
     just after, so a file of many thousand values costs no more per value than a small one. -->
<xsl:template name="gruppo">
  <xsl:for-each select="*">
    <xsl:choose>
      <xsl:when test="*"><xsl:apply-templates select="." mode="blocco"/></xsl:when>
      <xsl:otherwise>
        <xsl:variable name="prima" select="preceding-sibling::*[1]"/>
        <xsl:if test="not($prima) or $prima/* or position() mod 500 = 1">
          <table class="dati" border="1" cellspacing="0" cellpadding="3">
            <xsl:apply-templates select="." mode="serie">
              <xsl:with-param name="resto" select="499 - (position() - 1) mod 500"/>
            </xsl:apply-templates>
          </table>
        </xsl:if>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:for-each>
</xsl:template>

<!-- The rows of a run of values from this one on: `resto` more at most, up to the next inner group. -->
<xsl:template match="*" mode="serie">
  <xsl:param name="resto"/>
  <tr><th><xsl:apply-templates select="." mode="etichetta"/></th><td><xsl:apply-templates select="." mode="valore"/></td></tr>
  <xsl:variable name="dopo" select="following-sibling::*[1]"/>
  <xsl:if test="$resto &gt; 0 and $dopo and not($dopo/*)">
    <xsl:apply-templates select="$dopo" mode="serie"><xsl:with-param name="resto" select="$resto - 1"/></xsl:apply-templates>
  </xsl:if>
</xsl:template>

<!-- An XML signature is told apart inside the template rather than by one of its own: a match pattern
     with a condition ("*[...]") costs libxslt a count of the element's siblings for each element it is
     tried on, the square of their number in all. -->
<xsl:template match="*" mode="blocco">
  <xsl:choose>
    <xsl:when test="local-name()='Signature'">
      <h3>Firma XML</h3>
      <p>Il messaggio &#232; firmato digitalmente dal Sistema di Interscambio (firma XML).</p>
    </xsl:when>
    <xsl:otherwise>
      <h3><xsl:apply-templates select="." mode="etichetta"/></h3>
      <xsl:call-template name="gruppo"/>
    </xsl:otherwise>
  </xsl:choose>
</xsl:template>

<xsl:template match="ListaErrori" mode="blocco">
  <h3>Errori riscontrati</h3>
  <table border="1" cellspacing="0" cellpadding="3" width="100%">
    <tr><th>Codice</th><th>Descrizione</th><th>Suggerimento</th></tr>
    <xsl:for-each select="Errore">
      <tr><td><span class="codice"><xsl:value-of select="Codice"/></span></td><td><xsl:value-of select="Descrizione"/></td><td><xsl:value-of select="Suggerimento"/></td></tr>
    </xsl:for-each>
  </table>
</xsl:template>

<!-- ==== Values ==== -->

<xsl:template match="*" mode="valore">
  <xsl:variable name="v" select="normalize-space(.)"/>
  <xsl:choose>
    <xsl:when test="starts-with(local-name(), 'DataOra') and string-length($v) &gt;= 10 and substring($v, 5, 1) = '-'">
      <xsl:value-of select="concat(substring($v, 9, 2), '/', substring($v, 6, 2), '/', substring($v, 1, 4))"/>
      <xsl:if test="string-length($v) &gt;= 19"><xsl:value-of select="concat(' ore ', substring($v, 12, 8))"/></xsl:if>
    </xsl:when>
    <xsl:otherwise><xsl:value-of select="."/></xsl:otherwise>
  </xsl:choose>
</xsl:template>

<xsl:template match="Hash|HashFileOriginale" mode="valore">
  <span class="codice"><xsl:value-of select="."/></span>
</xsl:template>

<xsl:template match="Esito" mode="valore">
  <xsl:variable name="c" select="normalize-space(.)"/>
  <xsl:value-of select="$c"/>
  <xsl:choose>
    <xsl:when test="$c='EC01'"> - accettazione</xsl:when>
    <xsl:when test="$c='EC02'"> - rifiuto</xsl:when>
  </xsl:choose>
</xsl:template>

<!-- ==== Titles and labels ==== -->

<!-- The title by the root element's name (whatever its namespace), told apart inside one template. -->
<xsl:template match="*" mode="titolo">
  <xsl:param name="tipo"/>
  <xsl:choose>
    <xsl:when test="local-name()='AttestazioneTrasmissioneFattura'">Attestazione di avvenuta trasmissione della fattura con impossibilit&#224; di recapito</xsl:when>
    <xsl:when test="local-name()='MetadatiInvioFile'">Notifica metadati del file fattura</xsl:when>
    <xsl:when test="local-name()='NotificaDecorrenzaTermini'">Notifica di decorrenza termini</xsl:when>
    <xsl:when test="local-name()='NotificaEsito'">Notifica di esito</xsl:when>
    <xsl:when test="local-name()='NotificaEsitoCommittente'">Notifica di esito committente</xsl:when>
    <xsl:when test="local-name()='NotificaMancataConsegna'">Notifica di mancata consegna</xsl:when>
    <xsl:when test="local-name()='NotificaScarto'">Notifica di scarto</xsl:when>
    <xsl:when test="local-name()='RicevutaConsegna'">Ricevuta di consegna</xsl:when>
    <xsl:when test="local-name()='ScartoEsitoCommittente'">Scarto dell&#x27;esito committente</xsl:when>
    <xsl:otherwise>
      <xsl:text>Notifica del Sistema di Interscambio</xsl:text>
      <xsl:if test="$tipo != ''"> (<xsl:value-of select="$tipo"/>)</xsl:if>
      <xsl:text>: </xsl:text><xsl:value-of select="local-name()"/>
    </xsl:otherwise>
  </xsl:choose>
</xsl:template>

<xsl:template match="*" mode="etichetta"><xsl:value-of select="local-name()"/></xsl:template>
<xsl:template match="AnnoFattura" mode="etichetta">Anno della fattura</xsl:template>
<xsl:template match="Codice" mode="etichetta">Codice</xsl:template>
<xsl:template match="CodiceDestinatario" mode="etichetta">Codice destinatario</xsl:template>
<xsl:template match="DataOraConsegna" mode="etichetta">Data e ora di consegna</xsl:template>
<xsl:template match="DataOraRicezione" mode="etichetta">Data e ora di ricezione</xsl:template>
<xsl:template match="DataOraScarto" mode="etichetta">Data e ora dello scarto</xsl:template>
<xsl:template match="Descrizione" mode="etichetta">Descrizione</xsl:template>
<xsl:template match="Destinatario" mode="etichetta">Destinatario</xsl:template>
<xsl:template match="Errore" mode="etichetta">Errore</xsl:template>
<xsl:template match="Esito" mode="etichetta">Esito</xsl:template>
<xsl:template match="EsitoCommittente" mode="etichetta">Esito del committente</xsl:template>
<xsl:template match="Formato" mode="etichetta">Formato</xsl:template>
<xsl:template match="Hash" mode="etichetta">Impronta del file (SHA-256)</xsl:template>
<xsl:template match="HashFileOriginale" mode="etichetta">Impronta del file originale</xsl:template>
<xsl:template match="IdentificativoSdI" mode="etichetta">Identificativo SdI</xsl:template>
<xsl:template match="ListaErrori" mode="etichetta">Errori riscontrati</xsl:template>
<xsl:template match="MessageId" mode="etichetta">Identificativo del messaggio</xsl:template>
<xsl:template match="MessageIdCommittente" mode="etichetta">Identificativo del messaggio del committente</xsl:template>
<xsl:template match="NomeFile" mode="etichetta">Nome del file</xsl:template>
<xsl:template match="Note" mode="etichetta">Note</xsl:template>
<xsl:template match="NumeroFattura" mode="etichetta">Numero della fattura</xsl:template>
<xsl:template match="PecMessageId" mode="etichetta">Identificativo del messaggio PEC</xsl:template>
<xsl:template match="PosizioneFattura" mode="etichetta">Posizione della fattura nel file</xsl:template>
<xsl:template match="RiferimentoArchivio" mode="etichetta">File archivio di riferimento</xsl:template>
<xsl:template match="RiferimentoFattura" mode="etichetta">Fattura di riferimento</xsl:template>
<xsl:template match="Scarto" mode="etichetta">Motivo dello scarto</xsl:template>
<xsl:template match="Suggerimento" mode="etichetta">Suggerimento</xsl:template>
<xsl:template match="TentativiInvio" mode="etichetta">Tentativi di invio</xsl:template>

</xsl:stylesheet>
