<?xml version="1.0" encoding="UTF-8"?>
<!--
  Brevoria: templates shared by the FatturaPA stylesheets of every version (fatturapa_v1.0.xsl ...
  fatturapa_v1.2.2.xsl). Every element of the format is shown with an Italian label; coded values
  carry their description; the lines and the VAT summary are tables; the attachments are listed,
  never dumped. Elements are matched by name (the format's elements have no namespace, only the root
  has one, which changes with the version), so one set of templates reads every version.
-->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">

<xsl:decimal-format name="it" decimal-separator="," grouping-separator="."/>

<xsl:template name="stile">
<style type="text/css">
body { font-family: Arial, Helvetica, sans-serif; font-size: 10pt; color: #202020; background-color: #ffffff; }
h1 { font-size: 16pt; color: #1f3f6f; margin-bottom: 2px; }
h2 { font-size: 13pt; color: #ffffff; background-color: #1f3f6f; padding: 3px; margin-top: 18px; }
h3 { font-size: 11pt; color: #1f3f6f; border-bottom: 1px solid #1f3f6f; margin-top: 12px; margin-bottom: 3px; }
h4 { font-size: 10pt; color: #1f3f6f; margin-top: 8px; margin-bottom: 2px; }
h5 { font-size: 10pt; color: #404040; font-style: italic; margin-top: 6px; margin-bottom: 2px; }
table { border-collapse: collapse; margin-bottom: 4px; }
th, td { border: 1px solid #b0b8c8; padding: 2px 4px; vertical-align: top; }
th { background-color: #e6ebf3; text-align: left; font-weight: bold; }
table.dati th { width: 260px; font-weight: normal; }
td.num { text-align: right; white-space: nowrap; }
tr.extra td { background-color: #f6f7fa; font-size: 9pt; }
p.sottotitolo { color: #505050; margin-top: 0px; }
p.avviso { color: #a01010; font-weight: bold; }
span.codice { font-family: "Courier New", monospace; }
</style>
</xsl:template>

<!-- The whole document: a FatturaPA, or any other XML shown element by element. -->
<xsl:template name="fattura">
  <xsl:param name="versione-foglio"/>
  <xsl:choose>
    <xsl:when test="local-name(/*)='FatturaElettronica'">
      <xsl:apply-templates select="/*" mode="fattura">
        <xsl:with-param name="versione-foglio" select="$versione-foglio"/>
      </xsl:apply-templates>
    </xsl:when>
    <xsl:otherwise>
      <h1>Documento XML</h1>
      <p class="avviso">Il documento non &#232; una fattura elettronica (elemento principale: <xsl:value-of select="name(/*)"/>).</p>
      <xsl:apply-templates select="/*" mode="blocco"/>
    </xsl:otherwise>
  </xsl:choose>
</xsl:template>

<xsl:template match="*" mode="fattura">
  <xsl:param name="versione-foglio"/>
  <h1>Fattura elettronica</h1>
  <p class="sottotitolo">
    <xsl:text>Formato </xsl:text>
    <xsl:call-template name="descrizione-versione"><xsl:with-param name="v" select="@versione"/></xsl:call-template>
    <xsl:if test="@SistemaEmittente"> &#8212; sistema emittente: <xsl:value-of select="@SistemaEmittente"/></xsl:if>
    <xsl:if test="$versione-foglio != ''"> &#8212; foglio di stile per la versione <xsl:value-of select="$versione-foglio"/></xsl:if>
  </p>
  <xsl:apply-templates select="FatturaElettronicaHeader" mode="blocco"/>
  <xsl:for-each select="FatturaElettronicaBody">
    <h2>
      <xsl:text>Documento </xsl:text><xsl:value-of select="position()"/><xsl:text> di </xsl:text><xsl:value-of select="last()"/>
      <xsl:for-each select="DatiGenerali/DatiGeneraliDocumento">
        <xsl:text>: </xsl:text>
        <xsl:call-template name="descrizione-codice"><xsl:with-param name="nodo" select="TipoDocumento"/><xsl:with-param name="solo-descrizione" select="true()"/></xsl:call-template>
        <xsl:text> N. </xsl:text><xsl:value-of select="Numero"/>
        <xsl:text> del </xsl:text><xsl:apply-templates select="Data" mode="valore"/>
        <xsl:if test="ImportoTotaleDocumento">
          <xsl:text> &#8212; totale </xsl:text><xsl:apply-templates select="ImportoTotaleDocumento" mode="valore"/>
          <xsl:text> </xsl:text><xsl:value-of select="Divisa"/>
        </xsl:if>
      </xsl:for-each>
    </h2>
    <xsl:apply-templates select="." mode="corpo"/>
  </xsl:for-each>
  <xsl:apply-templates select="*[not(self::FatturaElettronicaHeader or self::FatturaElettronicaBody)]" mode="blocco"/>
</xsl:template>

<xsl:template name="descrizione-versione">
  <xsl:param name="v"/>
  <xsl:value-of select="$v"/>
  <xsl:choose>
    <xsl:when test="$v='FPA12'"> (fattura verso la Pubblica Amministrazione, versione 1.2)</xsl:when>
    <xsl:when test="$v='FPR12'"> (fattura verso privati, versione 1.2)</xsl:when>
    <xsl:when test="$v='1.0' or $v='1.1'"> (fattura verso la Pubblica Amministrazione, versione <xsl:value-of select="$v"/>)</xsl:when>
  </xsl:choose>
</xsl:template>

<!-- One document of the file: general data, goods and services, vehicles, payments, attachments. -->
<xsl:template match="*" mode="corpo">
  <xsl:apply-templates select="DatiGenerali" mode="blocco"/>
  <xsl:apply-templates select="DatiBeniServizi" mode="beni"/>
  <xsl:apply-templates select="DatiVeicoli" mode="blocco"/>
  <xsl:apply-templates select="DatiPagamento" mode="blocco"/>
  <xsl:if test="Allegati">
    <h3>Allegati</h3>
    <table border="1" cellspacing="0" cellpadding="3">
      <tr><th>N.</th><th>Nome</th><th>Formato</th><th>Compressione</th><th>Descrizione</th><th>Dimensione</th></tr>
      <xsl:for-each select="Allegati">
        <tr>
          <td class="num"><xsl:value-of select="position()"/></td>
          <td><xsl:value-of select="NomeAttachment"/></td>
          <td><xsl:value-of select="FormatoAttachment"/></td>
          <td><xsl:value-of select="AlgoritmoCompressione"/></td>
          <td><xsl:value-of select="DescrizioneAttachment"/></td>
          <td class="num"><xsl:apply-templates select="Attachment" mode="valore"/></td>
        </tr>
      </xsl:for-each>
    </table>
  </xsl:if>
  <xsl:apply-templates select="*[not(self::DatiGenerali or self::DatiBeniServizi or self::DatiVeicoli or self::DatiPagamento or self::Allegati)]" mode="blocco"/>
</xsl:template>

<!-- The lines and the VAT summary as tables; anything else of the block element by element. -->
<xsl:template match="*" mode="beni">
  <h3>Dettaglio dei beni e servizi</h3>
  <xsl:if test="DettaglioLinee">
    <!-- class "righe": the program's viewer draws the rows of this table itself, only those on screen. -->
    <table class="righe" border="1" cellspacing="0" cellpadding="3" width="100%">
      <tr><th>N.</th><th>Codice</th><th>Descrizione</th><th>Quantit&#224;</th><th>U.M.</th><th>Prezzo unitario</th><th>Sconti / maggiorazioni</th><th>Prezzo totale</th><th>IVA %</th><th>Natura</th></tr>
      <xsl:for-each select="DettaglioLinee">
        <tr>
          <td class="num"><xsl:value-of select="NumeroLinea"/></td>
          <td><xsl:for-each select="CodiceArticolo"><xsl:if test="position() &gt; 1"><br/></xsl:if><xsl:value-of select="CodiceTipo"/>: <xsl:value-of select="CodiceValore"/></xsl:for-each></td>
          <td><xsl:value-of select="Descrizione"/></td>
          <td class="num"><xsl:apply-templates select="Quantita" mode="valore"/></td>
          <td><xsl:value-of select="UnitaMisura"/></td>
          <td class="num"><xsl:apply-templates select="PrezzoUnitario" mode="valore"/></td>
          <td><xsl:for-each select="ScontoMaggiorazione"><xsl:if test="position() &gt; 1"><br/></xsl:if><xsl:call-template name="sconto"/></xsl:for-each></td>
          <td class="num"><xsl:apply-templates select="PrezzoTotale" mode="valore"/></td>
          <td class="num"><xsl:apply-templates select="AliquotaIVA" mode="valore"/></td>
          <td><xsl:value-of select="Natura"/></td>
        </tr>
        <xsl:variable name="altro" select="*[not(self::NumeroLinea or self::CodiceArticolo or self::Descrizione or self::Quantita or self::UnitaMisura or self::PrezzoUnitario or self::ScontoMaggiorazione or self::PrezzoTotale or self::AliquotaIVA or self::Natura)]"/>
        <xsl:if test="$altro">
          <tr class="extra">
            <td></td>
            <td colspan="9">
              <xsl:for-each select="$altro">
                <xsl:if test="position() &gt; 1"><br/></xsl:if>
                <xsl:apply-templates select="." mode="etichetta"/><xsl:text>: </xsl:text>
                <xsl:choose>
                  <xsl:when test="*"><xsl:apply-templates select="*" mode="in-riga"/></xsl:when>
                  <xsl:otherwise><xsl:apply-templates select="." mode="valore"/></xsl:otherwise>
                </xsl:choose>
              </xsl:for-each>
            </td>
          </tr>
        </xsl:if>
      </xsl:for-each>
    </table>
  </xsl:if>
  <xsl:if test="DatiRiepilogo">
    <h3>Riepilogo IVA</h3>
    <table border="1" cellspacing="0" cellpadding="3" width="100%">
      <tr><th>Aliquota IVA %</th><th>Natura</th><th>Imponibile</th><th>Imposta</th><th>Esigibilit&#224; IVA</th><th>Spese accessorie</th><th>Arrotondamento</th><th>Riferimento normativo</th></tr>
      <xsl:for-each select="DatiRiepilogo">
        <tr>
          <td class="num"><xsl:apply-templates select="AliquotaIVA" mode="valore"/></td>
          <td><xsl:apply-templates select="Natura" mode="valore"/></td>
          <td class="num"><xsl:apply-templates select="ImponibileImporto" mode="valore"/></td>
          <td class="num"><xsl:apply-templates select="Imposta" mode="valore"/></td>
          <td><xsl:apply-templates select="EsigibilitaIVA" mode="valore"/></td>
          <td class="num"><xsl:apply-templates select="SpeseAccessorie" mode="valore"/></td>
          <td class="num"><xsl:apply-templates select="Arrotondamento" mode="valore"/></td>
          <td><xsl:value-of select="RiferimentoNormativo"/></td>
        </tr>
      </xsl:for-each>
    </table>
  </xsl:if>
  <xsl:apply-templates select="*[not(self::DettaglioLinee or self::DatiRiepilogo)]" mode="blocco"/>
</xsl:template>

<xsl:template name="sconto">
  <xsl:apply-templates select="Tipo" mode="valore"/>
  <xsl:if test="Percentuale"><xsl:text> </xsl:text><xsl:apply-templates select="Percentuale" mode="valore"/></xsl:if>
  <xsl:if test="Importo"><xsl:text> </xsl:text><xsl:apply-templates select="Importo" mode="valore"/></xsl:if>
</xsl:template>

<!-- A group inside a line, on one line of text: "label value; label value". -->
<xsl:template match="*" mode="in-riga">
  <xsl:if test="position() &gt; 1"><xsl:text>; </xsl:text></xsl:if>
  <xsl:apply-templates select="." mode="etichetta"/><xsl:text> </xsl:text>
  <xsl:choose>
    <xsl:when test="*"><xsl:apply-templates select="*" mode="in-riga"/></xsl:when>
    <xsl:otherwise><xsl:apply-templates select="." mode="valore"/></xsl:otherwise>
  </xsl:choose>
</xsl:template>

<!-- Any group: a heading, then its values and inner groups in the order of the file; each run of
     values between two inner groups makes one table (a run longer than 500 values, which no real
     invoice holds, one table for each 500 of its positions). Every step looks only at the element
     just before or just after, so a file of many thousand values costs no more per value than a
     small one. -->

<xsl:template match="*" mode="blocco">
  <xsl:variable name="livello" select="count(ancestor::*)"/>
  <xsl:choose>
    <xsl:when test="local-name()='Signature'">
      <!-- An XML signature inside the file: said, not dumped. Told apart here rather than by a template
           of its own: a match pattern with a condition ("*[...]") costs libxslt a count of the element's
           siblings for each element it is tried on, the square of their number in all. -->
      <h3>Firma XML</h3>
      <p>Il file contiene una firma digitale in formato XML (XAdES).</p>
    </xsl:when>
    <xsl:when test="not(*) and not(@*)">
      <table class="dati" border="1" cellspacing="0" cellpadding="3">
        <xsl:apply-templates select="." mode="riga"/>
      </table>
    </xsl:when>
    <xsl:otherwise>
      <xsl:choose>
        <xsl:when test="$livello &lt;= 2"><h3><xsl:apply-templates select="." mode="etichetta"/></h3></xsl:when>
        <xsl:when test="$livello = 3"><h4><xsl:apply-templates select="." mode="etichetta"/></h4></xsl:when>
        <xsl:otherwise><h5><xsl:apply-templates select="." mode="etichetta"/></h5></xsl:otherwise>
      </xsl:choose>
      <xsl:if test="@*">
        <table class="dati" border="1" cellspacing="0" cellpadding="3">
          <xsl:for-each select="@*">
            <tr><th><xsl:value-of select="name()"/></th><td><xsl:value-of select="."/></td></tr>
          </xsl:for-each>
        </table>
      </xsl:if>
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
    </xsl:otherwise>
  </xsl:choose>
</xsl:template>

<xsl:template match="*" mode="riga">
  <tr><th width="230"><xsl:apply-templates select="." mode="etichetta"/></th><td><xsl:apply-templates select="." mode="valore"/></td></tr>
</xsl:template>

<!-- The rows of a run of values from this one on: `resto` more at most, up to the next inner group. -->
<xsl:template match="*" mode="serie">
  <xsl:param name="resto"/>
  <xsl:apply-templates select="." mode="riga"/>
  <xsl:variable name="dopo" select="following-sibling::*[1]"/>
  <xsl:if test="$resto &gt; 0 and $dopo and not($dopo/*)">
    <xsl:apply-templates select="$dopo" mode="serie"><xsl:with-param name="resto" select="$resto - 1"/></xsl:apply-templates>
  </xsl:if>
</xsl:template>

<!-- ==== Values ==== -->

<xsl:template match="*" mode="valore">
  <xsl:variable name="v" select="normalize-space(.)"/>
  <xsl:choose>
    <xsl:when test="starts-with(local-name(), 'Data') and string-length($v) &gt;= 10 and substring($v, 5, 1) = '-' and substring($v, 8, 1) = '-'">
      <xsl:call-template name="data"><xsl:with-param name="v" select="$v"/></xsl:call-template>
    </xsl:when>
    <xsl:otherwise><xsl:value-of select="."/></xsl:otherwise>
  </xsl:choose>
</xsl:template>

<!-- 2018-04-03 as 03/04/2018; a time after it as "ore 10:30:00". -->
<xsl:template name="data">
  <xsl:param name="v"/>
  <xsl:value-of select="concat(substring($v, 9, 2), '/', substring($v, 6, 2), '/', substring($v, 1, 4))"/>
  <xsl:if test="string-length($v) &gt;= 19 and substring($v, 11, 1) = 'T'">
    <xsl:value-of select="concat(' ore ', substring($v, 12, 8))"/>
  </xsl:if>
</xsl:template>

<xsl:template name="numero">
  <xsl:param name="v" select="normalize-space(.)"/>
  <xsl:param name="formato" select="'#.##0,00######'"/>
  <xsl:choose>
    <xsl:when test="string(number($v)) = 'NaN'"><xsl:value-of select="$v"/></xsl:when>
    <xsl:otherwise><xsl:value-of select="format-number(number($v), $formato, 'it')"/></xsl:otherwise>
  </xsl:choose>
</xsl:template>

<xsl:template match="ImportoTotaleDocumento|Arrotondamento|ImportoRitenuta|ImportoBollo|ImportoContributoCassa|ImponibileCassa|Importo|PrezzoUnitario|PrezzoTotale|ImponibileImporto|Imposta|SpeseAccessorie|ImportoPagamento|ScontoPagamentoAnticipato|PenalitaPagamentiRitardati|CapitaleSociale" mode="valore">
  <xsl:call-template name="numero"/>
</xsl:template>

<xsl:template match="Quantita|PesoLordo|PesoNetto|TotalePercorso" mode="valore">
  <xsl:call-template name="numero"><xsl:with-param name="formato" select="'#.##0,########'"/></xsl:call-template>
</xsl:template>

<xsl:template match="AliquotaIVA|AliquotaRitenuta|AlCassa|Percentuale" mode="valore">
  <xsl:call-template name="numero"><xsl:with-param name="formato" select="'0,00'"/></xsl:call-template>
  <xsl:text> %</xsl:text>
</xsl:template>

<!-- An attachment's content is Base64 text: only its size is shown. -->
<xsl:template match="Attachment" mode="valore">
  <xsl:variable name="kb" select="floor(string-length(.) * 3 div 4 div 1024)"/>
  <xsl:choose>
    <xsl:when test="$kb &lt; 1">meno di 1 kB</xsl:when>
    <xsl:otherwise>circa <xsl:value-of select="format-number($kb, '#.##0', 'it')"/> kB</xsl:otherwise>
  </xsl:choose>
</xsl:template>

<!-- A coded value with its description: "TD01 - Fattura". -->
<xsl:template name="descrizione-codice">
  <xsl:param name="nodo" select="."/>
  <xsl:param name="solo-descrizione" select="false()"/>
  <xsl:variable name="d"><xsl:apply-templates select="$nodo" mode="descrizione"/></xsl:variable>
  <xsl:choose>
    <xsl:when test="$solo-descrizione and string($d) != ''"><xsl:value-of select="$d"/></xsl:when>
    <xsl:otherwise>
      <xsl:value-of select="$nodo"/>
      <xsl:if test="string($d) != ''"><xsl:text> - </xsl:text><xsl:value-of select="$d"/></xsl:if>
    </xsl:otherwise>
  </xsl:choose>
</xsl:template>

<xsl:template match="*" mode="descrizione"/>
<xsl:template match="Art73|BolloVirtuale|CausalePagamento|CondizioniPagamento|EsigibilitaIVA|FormatoTrasmissione|ModalitaPagamento|Natura|RegimeFiscale|Ritenuta|SocioUnico|SoggettoEmittente|StatoLiquidazione|Tipo|TipoCassa|TipoCessionePrestazione|TipoDocumento|TipoRitenuta" mode="valore">
  <xsl:call-template name="descrizione-codice"/>
</xsl:template>
<xsl:template match="Art73" mode="descrizione">
  <xsl:variable name="c" select="normalize-space(.)"/>
  <xsl:choose>
    <xsl:when test="$c='SI'">documento emesso secondo modalit&#224; e termini stabiliti con decreto ministeriale (art. 73 DPR 633/72)</xsl:when>
  </xsl:choose>
</xsl:template>
<xsl:template match="BolloVirtuale" mode="descrizione">
  <xsl:variable name="c" select="normalize-space(.)"/>
  <xsl:choose>
    <xsl:when test="$c='SI'">bollo assolto in modo virtuale</xsl:when>
  </xsl:choose>
</xsl:template>
<xsl:template match="CausalePagamento" mode="descrizione">
  <xsl:variable name="c" select="normalize-space(.)"/>
  <xsl:choose>
    <xsl:when test="$c='A'">prestazioni di lavoro autonomo rientranti nell&#x27;esercizio di arte o professione abituale</xsl:when>
    <xsl:when test="$c='B'">utilizzazione economica, da parte dell&#x27;autore o dell&#x27;inventore, di opere dell&#x27;ingegno</xsl:when>
    <xsl:when test="$c='C'">utili derivanti da contratti di associazione in partecipazione</xsl:when>
    <xsl:when test="$c='D'">utili spettanti ai soci promotori e ai soci fondatori delle societ&#224; di capitali</xsl:when>
    <xsl:when test="$c='E'">levata di protesti cambiari da parte dei segretari comunali</xsl:when>
    <xsl:when test="$c='G'">indennit&#224; corrisposte per la cessazione di attivit&#224; sportiva professionale</xsl:when>
    <xsl:when test="$c='H'">indennit&#224; corrisposte per la cessazione dei rapporti di agenzia</xsl:when>
    <xsl:when test="$c='I'">indennit&#224; corrisposte per la cessazione da funzioni notarili</xsl:when>
    <xsl:when test="$c='L'">utilizzazione economica di opere dell&#x27;ingegno da parte di soggetto diverso dall&#x27;autore</xsl:when>
    <xsl:when test="$c='M'">prestazioni di lavoro autonomo non esercitate abitualmente</xsl:when>
    <xsl:when test="$c='N'">indennit&#224; di trasferta, rimborso forfettario di spese, premi e compensi sportivi</xsl:when>
    <xsl:when test="$c='O'">prestazioni di lavoro autonomo non abituali senza obbligo di iscrizione alla gestione separata</xsl:when>
    <xsl:when test="$c='P'">compensi a soggetti non residenti per l&#x27;uso di attrezzature industriali</xsl:when>
    <xsl:when test="$c='Q'">provvigioni corrisposte ad agente o rappresentante di commercio monomandatario</xsl:when>
    <xsl:when test="$c='R'">provvigioni corrisposte ad agente o rappresentante di commercio plurimandatario</xsl:when>
    <xsl:when test="$c='S'">provvigioni corrisposte a commissionario</xsl:when>
    <xsl:when test="$c='T'">provvigioni corrisposte a mediatore</xsl:when>
    <xsl:when test="$c='U'">provvigioni corrisposte a procacciatore di affari</xsl:when>
    <xsl:when test="$c='V'">provvigioni corrisposte a incaricato per le vendite a domicilio</xsl:when>
    <xsl:when test="$c='W'">corrispettivi erogati per prestazioni relative a contratti d&#x27;appalto</xsl:when>
    <xsl:when test="$c='X'">canoni corrisposti da societ&#224; o enti residenti per fatture e ritenute di anni precedenti</xsl:when>
    <xsl:when test="$c='Y'">canoni corrisposti da societ&#224; o enti residenti per periodi successivi</xsl:when>
    <xsl:when test="$c='Z'">titolo diverso dai precedenti</xsl:when>
    <xsl:when test="$c='L1'">redditi derivanti dall&#x27;utilizzazione economica di opere dell&#x27;ingegno acquistati a titolo oneroso</xsl:when>
    <xsl:when test="$c='M1'">redditi derivanti dall&#x27;assunzione di obblighi di fare, di non fare o permettere</xsl:when>
    <xsl:when test="$c='M2'">prestazioni di lavoro autonomo non esercitate abitualmente, con obbligo di iscrizione alla gestione separata</xsl:when>
    <xsl:when test="$c='O1'">redditi derivanti dall&#x27;assunzione di obblighi di fare, non fare o permettere (senza gestione separata)</xsl:when>
    <xsl:when test="$c='V1'">redditi derivanti da attivit&#224; commerciali non esercitate abitualmente</xsl:when>
    <xsl:when test="$c='V2'">redditi derivanti dalle prestazioni non esercitate abitualmente rese dagli incaricati alla vendita diretta a domicilio</xsl:when>
    <xsl:when test="$c='ZO'">titolo diverso dai precedenti</xsl:when>
  </xsl:choose>
</xsl:template>
<xsl:template match="CondizioniPagamento" mode="descrizione">
  <xsl:variable name="c" select="normalize-space(.)"/>
  <xsl:choose>
    <xsl:when test="$c='TP01'">pagamento a rate</xsl:when>
    <xsl:when test="$c='TP02'">pagamento completo</xsl:when>
    <xsl:when test="$c='TP03'">anticipo</xsl:when>
  </xsl:choose>
</xsl:template>
<xsl:template match="EsigibilitaIVA" mode="descrizione">
  <xsl:variable name="c" select="normalize-space(.)"/>
  <xsl:choose>
    <xsl:when test="$c='D'">esigibilit&#224; differita</xsl:when>
    <xsl:when test="$c='I'">esigibilit&#224; immediata</xsl:when>
    <xsl:when test="$c='S'">scissione dei pagamenti</xsl:when>
  </xsl:choose>
</xsl:template>
<xsl:template match="FormatoTrasmissione" mode="descrizione">
  <xsl:variable name="c" select="normalize-space(.)"/>
  <xsl:choose>
    <xsl:when test="$c='SDI10'">Formato di Trasmissione SDI Versione 1.0</xsl:when>
    <xsl:when test="$c='SDI11'">Formato di Trasmissione SDI Versione 1.1</xsl:when>
    <xsl:when test="$c='FPA12'">Fattura verso PA</xsl:when>
    <xsl:when test="$c='FPR12'">Fattura verso privati</xsl:when>
  </xsl:choose>
</xsl:template>
<xsl:template match="ModalitaPagamento" mode="descrizione">
  <xsl:variable name="c" select="normalize-space(.)"/>
  <xsl:choose>
    <xsl:when test="$c='MP01'">contanti</xsl:when>
    <xsl:when test="$c='MP02'">assegno</xsl:when>
    <xsl:when test="$c='MP03'">assegno circolare</xsl:when>
    <xsl:when test="$c='MP04'">contanti presso Tesoreria</xsl:when>
    <xsl:when test="$c='MP05'">bonifico</xsl:when>
    <xsl:when test="$c='MP06'">vaglia cambiario</xsl:when>
    <xsl:when test="$c='MP07'">bollettino bancario</xsl:when>
    <xsl:when test="$c='MP08'">carta di pagamento</xsl:when>
    <xsl:when test="$c='MP09'">RID</xsl:when>
    <xsl:when test="$c='MP10'">RID utenze</xsl:when>
    <xsl:when test="$c='MP11'">RID veloce</xsl:when>
    <xsl:when test="$c='MP12'">RIBA</xsl:when>
    <xsl:when test="$c='MP13'">MAV</xsl:when>
    <xsl:when test="$c='MP14'">quietanza erario</xsl:when>
    <xsl:when test="$c='MP15'">giroconto su conti di contabilit&#224; speciale</xsl:when>
    <xsl:when test="$c='MP16'">domiciliazione bancaria</xsl:when>
    <xsl:when test="$c='MP17'">domiciliazione postale</xsl:when>
    <xsl:when test="$c='MP18'">bollettino di c/c postale</xsl:when>
    <xsl:when test="$c='MP19'">SEPA Direct Debit</xsl:when>
    <xsl:when test="$c='MP20'">SEPA Direct Debit CORE</xsl:when>
    <xsl:when test="$c='MP21'">SEPA Direct Debit B2B</xsl:when>
    <xsl:when test="$c='MP22'">Trattenuta su somme gi&#224; riscosse</xsl:when>
    <xsl:when test="$c='MP23'">PagoPA</xsl:when>
  </xsl:choose>
</xsl:template>
<xsl:template match="Natura" mode="descrizione">
  <xsl:variable name="c" select="normalize-space(.)"/>
  <xsl:choose>
    <xsl:when test="$c='N1'">Escluse ex. art. 15 del D.P.R. 633/1972</xsl:when>
    <xsl:when test="$c='N2'">Non soggette</xsl:when>
    <xsl:when test="$c='N3'">Non imponibili</xsl:when>
    <xsl:when test="$c='N4'">Esenti</xsl:when>
    <xsl:when test="$c='N5'">Regime del margine/IVA non esposta in fattura</xsl:when>
    <xsl:when test="$c='N6'">Inversione contabile (per le operazioni in reverse charge ovvero nei casi di autofatturazione per acquisti extra UE di servizi ovvero per importazioni di beni nei soli casi previsti)</xsl:when>
    <xsl:when test="$c='N7'">IVA assolta in altro stato UE (prestazione di servizi di telecomunicazioni, tele-radiodiffusione ed elettronici ex art. 7-octies lett. a, b, art. 74-sexies DPR 633/72)</xsl:when>
    <xsl:when test="$c='N2.1'">Non soggette ad IVA ai sensi degli artt. da 7 a 7-septies del DPR 633/72</xsl:when>
    <xsl:when test="$c='N2.2'">Non soggette - altri casi</xsl:when>
    <xsl:when test="$c='N3.1'">Non Imponibili - esportazioni</xsl:when>
    <xsl:when test="$c='N3.2'">Non Imponibili - cessioni intracomunitarie</xsl:when>
    <xsl:when test="$c='N3.3'">Non Imponibili - cessioni verso San Marino</xsl:when>
    <xsl:when test="$c='N3.4'">Non Imponibili - operazioni assimilate alle cessioni all&#x27;esportazione</xsl:when>
    <xsl:when test="$c='N3.5'">Non Imponibili - a seguito di dichiarazioni d&#x27;intento</xsl:when>
    <xsl:when test="$c='N3.6'">Non Imponibili - altre operazioni che non concorrono alla formazione del plafond</xsl:when>
    <xsl:when test="$c='N6.1'">Inversione contabile - cessione di rottami e altri materiali di recupero</xsl:when>
    <xsl:when test="$c='N6.2'">Inversione contabile - cessione di oro e argento ai sensi della legge 7/2000 nonch&#233; di oreficeria usata ad OPO</xsl:when>
    <xsl:when test="$c='N6.3'">Inversione contabile - subappalto nel settore edile</xsl:when>
    <xsl:when test="$c='N6.4'">Inversione contabile - cessione di fabbricati</xsl:when>
    <xsl:when test="$c='N6.5'">Inversione contabile - cessione di telefoni cellulari</xsl:when>
    <xsl:when test="$c='N6.6'">Inversione contabile - cessione di prodotti elettronici</xsl:when>
    <xsl:when test="$c='N6.7'">Inversione contabile - prestazioni comparto edile e settori connessi</xsl:when>
    <xsl:when test="$c='N6.8'">Inversione contabile - operazioni settore energetico</xsl:when>
    <xsl:when test="$c='N6.9'">Inversione contabile - altri casi</xsl:when>
  </xsl:choose>
</xsl:template>
<xsl:template match="RegimeFiscale" mode="descrizione">
  <xsl:variable name="c" select="normalize-space(.)"/>
  <xsl:choose>
    <xsl:when test="$c='RF01'">Regime ordinario</xsl:when>
    <xsl:when test="$c='RF02'">Regime dei contribuenti minimi (art. 1,c.96-117, L. 244/2007)</xsl:when>
    <xsl:when test="$c='RF03'">Regime delle nuove iniziative produttive (art. 13, L. 388/2000)</xsl:when>
    <xsl:when test="$c='RF04'">Agricoltura e attivit&#224; connesse e pesca (artt. 34 e 34-bis, D.P.R. 633/1972)</xsl:when>
    <xsl:when test="$c='RF05'">Vendita sali e tabacchi (art. 74, c.1, D.P.R. 633/1972)</xsl:when>
    <xsl:when test="$c='RF06'">Commercio dei fiammiferi (art. 74, c.1, D.P.R. 633/1972)</xsl:when>
    <xsl:when test="$c='RF07'">Editoria (art. 74, c.1, D.P.R. 633/1972)</xsl:when>
    <xsl:when test="$c='RF08'">Gestione di servizi di telefonia pubblica (art. 74, c.1, D.P.R. 633/1972)</xsl:when>
    <xsl:when test="$c='RF09'">Rivendita di documenti di trasporto pubblico e di sosta (art. 74, c.1, D.P.R. 633/1972)</xsl:when>
    <xsl:when test="$c='RF10'">Intrattenimenti, giochi e altre attivit&#224; di cui alla tariffa allegata al D.P.R. 640/72 (art. 74, c.6, D.P.R. 633/1972)</xsl:when>
    <xsl:when test="$c='RF11'">Agenzie di viaggi e turismo (art. 74-ter, D.P.R. 633/1972)</xsl:when>
    <xsl:when test="$c='RF12'">Agriturismo (art. 5, c.2, L. 413/1991)</xsl:when>
    <xsl:when test="$c='RF13'">Vendite a domicilio (art. 25-bis, c.6, D.P.R. 600/1973)</xsl:when>
    <xsl:when test="$c='RF14'">Rivendita di beni usati, di oggetti d&#8217;arte, d&#8217;antiquariato o da collezione (art. 36, D.L. 41/1995)</xsl:when>
    <xsl:when test="$c='RF15'">Agenzie di vendite all&#8217;asta di oggetti d&#8217;arte, antiquariato o da collezione (art. 40-bis, D.L. 41/1995)</xsl:when>
    <xsl:when test="$c='RF16'">IVA per cassa P.A. (art. 6, c.5, D.P.R. 633/1972)</xsl:when>
    <xsl:when test="$c='RF17'">IVA per cassa (art. 32-bis, D.L. 83/2012)</xsl:when>
    <xsl:when test="$c='RF18'">Altro</xsl:when>
    <xsl:when test="$c='RF19'">Regime forfettario</xsl:when>
  </xsl:choose>
</xsl:template>
<xsl:template match="Ritenuta" mode="descrizione">
  <xsl:variable name="c" select="normalize-space(.)"/>
  <xsl:choose>
    <xsl:when test="$c='SI'">cessione / prestazione soggetta a ritenuta</xsl:when>
  </xsl:choose>
</xsl:template>
<xsl:template match="SocioUnico" mode="descrizione">
  <xsl:variable name="c" select="normalize-space(.)"/>
  <xsl:choose>
    <xsl:when test="$c='SU'">socio unico</xsl:when>
    <xsl:when test="$c='SM'">pi&#249; soci</xsl:when>
  </xsl:choose>
</xsl:template>
<xsl:template match="SoggettoEmittente" mode="descrizione">
  <xsl:variable name="c" select="normalize-space(.)"/>
  <xsl:choose>
    <xsl:when test="$c='CC'">Cessionario / Committente</xsl:when>
    <xsl:when test="$c='TZ'">Terzo</xsl:when>
  </xsl:choose>
</xsl:template>
<xsl:template match="StatoLiquidazione" mode="descrizione">
  <xsl:variable name="c" select="normalize-space(.)"/>
  <xsl:choose>
    <xsl:when test="$c='LS'">in liquidazione</xsl:when>
    <xsl:when test="$c='LN'">non in liquidazione</xsl:when>
  </xsl:choose>
</xsl:template>
<xsl:template match="Tipo" mode="descrizione">
  <xsl:variable name="c" select="normalize-space(.)"/>
  <xsl:choose>
    <xsl:when test="$c='SC'">Sconto</xsl:when>
    <xsl:when test="$c='MG'">Maggiorazione</xsl:when>
  </xsl:choose>
</xsl:template>
<xsl:template match="TipoCassa" mode="descrizione">
  <xsl:variable name="c" select="normalize-space(.)"/>
  <xsl:choose>
    <xsl:when test="$c='TC01'">Cassa nazionale previdenza e assistenza avvocati e procuratori legali</xsl:when>
    <xsl:when test="$c='TC02'">Cassa previdenza dottori commercialisti</xsl:when>
    <xsl:when test="$c='TC03'">Cassa previdenza e assistenza geometri</xsl:when>
    <xsl:when test="$c='TC04'">Cassa nazionale previdenza e assistenza ingegneri e architetti liberi professionisti</xsl:when>
    <xsl:when test="$c='TC05'">Cassa nazionale del notariato</xsl:when>
    <xsl:when test="$c='TC06'">Cassa nazionale previdenza e assistenza ragionieri e periti commerciali</xsl:when>
    <xsl:when test="$c='TC07'">Ente nazionale assistenza agenti e rappresentanti di commercio (ENASARCO)</xsl:when>
    <xsl:when test="$c='TC08'">Ente nazionale previdenza e assistenza consulenti del lavoro (ENPACL)</xsl:when>
    <xsl:when test="$c='TC09'">Ente nazionale previdenza e assistenza medici (ENPAM)</xsl:when>
    <xsl:when test="$c='TC10'">Ente nazionale previdenza e assistenza farmacisti (ENPAF)</xsl:when>
    <xsl:when test="$c='TC11'">Ente nazionale previdenza e assistenza veterinari (ENPAV)</xsl:when>
    <xsl:when test="$c='TC12'">Ente nazionale previdenza e assistenza impiegati dell&#x27;agricoltura (ENPAIA)</xsl:when>
    <xsl:when test="$c='TC13'">Fondo previdenza impiegati imprese di spedizione e agenzie marittime</xsl:when>
    <xsl:when test="$c='TC14'">Istituto nazionale previdenza giornalisti italiani (INPGI)</xsl:when>
    <xsl:when test="$c='TC15'">Opera nazionale assistenza orfani sanitari italiani (ONAOSI)</xsl:when>
    <xsl:when test="$c='TC16'">Cassa autonoma assistenza integrativa giornalisti italiani (CASAGIT)</xsl:when>
    <xsl:when test="$c='TC17'">Ente previdenza periti industriali e periti industriali laureati (EPPI)</xsl:when>
    <xsl:when test="$c='TC18'">Ente previdenza e assistenza pluricategoriale (EPAP)</xsl:when>
    <xsl:when test="$c='TC19'">Ente nazionale previdenza e assistenza biologi (ENPAB)</xsl:when>
    <xsl:when test="$c='TC20'">Ente nazionale previdenza e assistenza professione infermieristica (ENPAPI)</xsl:when>
    <xsl:when test="$c='TC21'">Ente nazionale previdenza e assistenza psicologi (ENPAP)</xsl:when>
    <xsl:when test="$c='TC22'">INPS</xsl:when>
  </xsl:choose>
</xsl:template>
<xsl:template match="TipoCessionePrestazione" mode="descrizione">
  <xsl:variable name="c" select="normalize-space(.)"/>
  <xsl:choose>
    <xsl:when test="$c='SC'">Sconto</xsl:when>
    <xsl:when test="$c='PR'">Premio</xsl:when>
    <xsl:when test="$c='AB'">Abbuono</xsl:when>
    <xsl:when test="$c='AC'">Spesa accessoria</xsl:when>
  </xsl:choose>
</xsl:template>
<xsl:template match="TipoDocumento" mode="descrizione">
  <xsl:variable name="c" select="normalize-space(.)"/>
  <xsl:choose>
    <xsl:when test="$c='TD01'">Fattura</xsl:when>
    <xsl:when test="$c='TD02'">Acconto / anticipo su fattura</xsl:when>
    <xsl:when test="$c='TD03'">Acconto / anticipo su parcella</xsl:when>
    <xsl:when test="$c='TD04'">Nota di credito</xsl:when>
    <xsl:when test="$c='TD05'">Nota di debito</xsl:when>
    <xsl:when test="$c='TD06'">Parcella</xsl:when>
    <xsl:when test="$c='TD16'">Integrazione fattura reverse charge interno</xsl:when>
    <xsl:when test="$c='TD17'">Integrazione/autofattura per acquisto servizi dall&#x27;estero</xsl:when>
    <xsl:when test="$c='TD18'">Integrazione per acquisto di beni intracomunitari</xsl:when>
    <xsl:when test="$c='TD19'">Integrazione/autofattura per acquisto di beni ex art.17 c.2 DPR 633/72</xsl:when>
    <xsl:when test="$c='TD20'">Autofattura per regolarizzazione e integrazione delle fatture (ex art.6 c.8 e 9-bis d.lgs.471/97 o art.46 c.5 D.L. 331/93</xsl:when>
    <xsl:when test="$c='TD21'">Autofattura per splafonamento</xsl:when>
    <xsl:when test="$c='TD22'">Estrazione benida Deposito IVA</xsl:when>
    <xsl:when test="$c='TD23'">Estrazione beni da Deposito IVA con versamento dell&#x27;IVA</xsl:when>
    <xsl:when test="$c='TD24'">Fattura differita di cui all&#x27;art.21, comma 4, terzo periodo lett. a) DPR 633/72</xsl:when>
    <xsl:when test="$c='TD25'">Fattura differita di cui all&#x27;art.21, comma 4, terzo periodo lett. b) DPR 633/72</xsl:when>
    <xsl:when test="$c='TD26'">Cessione di beni ammortizzabili e per passaggi interni (ex art.36 DPR 633/72)</xsl:when>
    <xsl:when test="$c='TD27'">Fattura per autoconsumo o per cessioni gratuite senza rivalsa</xsl:when>
    <xsl:when test="$c='TD28'">Acquisti da San Marino con IVA (fattura cartacea)</xsl:when>
  </xsl:choose>
</xsl:template>
<xsl:template match="TipoRitenuta" mode="descrizione">
  <xsl:variable name="c" select="normalize-space(.)"/>
  <xsl:choose>
    <xsl:when test="$c='RT01'">Ritenuta di acconto persone fisiche</xsl:when>
    <xsl:when test="$c='RT02'">Ritenuta di acconto persone giuridiche</xsl:when>
    <xsl:when test="$c='RT03'">Contributo INPS</xsl:when>
    <xsl:when test="$c='RT04'">Contributo ENASARCO</xsl:when>
    <xsl:when test="$c='RT05'">Contributo ENPAM</xsl:when>
    <xsl:when test="$c='RT06'">Altro contributo previdenziale</xsl:when>
  </xsl:choose>
</xsl:template>

<!-- ==== Labels ==== -->

<xsl:template match="*" mode="etichetta">
  <xsl:choose>
    <xsl:when test="local-name()='Signature'">Firma XML</xsl:when>
    <xsl:otherwise><xsl:value-of select="local-name()"/></xsl:otherwise>
  </xsl:choose>
</xsl:template>
<xsl:template match="ABI" mode="etichetta">Codice ABI</xsl:template>
<xsl:template match="AlCassa" mode="etichetta">Aliquota contributo cassa (%)</xsl:template>
<xsl:template match="AlboProfessionale" mode="etichetta">Albo professionale</xsl:template>
<xsl:template match="AlgoritmoCompressione" mode="etichetta">Algoritmo di compressione</xsl:template>
<xsl:template match="AliquotaIVA" mode="etichetta">Aliquota IVA (%)</xsl:template>
<xsl:template match="AliquotaRitenuta" mode="etichetta">Aliquota ritenuta (%)</xsl:template>
<xsl:template match="Allegati" mode="etichetta">Allegato</xsl:template>
<xsl:template match="AltriDatiGestionali" mode="etichetta">Altri dati gestionali</xsl:template>
<xsl:template match="Anagrafica" mode="etichetta">Anagrafica</xsl:template>
<xsl:template match="Arrotondamento" mode="etichetta">Arrotondamento</xsl:template>
<xsl:template match="Art73" mode="etichetta">Emesso ai sensi dell&#x27;art. 73 DPR 633/72</xsl:template>
<xsl:template match="Attachment" mode="etichetta">Contenuto dell&#x27;allegato</xsl:template>
<xsl:template match="BIC" mode="etichetta">Codice BIC</xsl:template>
<xsl:template match="Beneficiario" mode="etichetta">Beneficiario</xsl:template>
<xsl:template match="BolloVirtuale" mode="etichetta">Bollo virtuale</xsl:template>
<xsl:template match="CAB" mode="etichetta">Codice CAB</xsl:template>
<xsl:template match="CAP" mode="etichetta">CAP</xsl:template>
<xsl:template match="CFQuietanzante" mode="etichetta">Codice fiscale del quietanzante</xsl:template>
<xsl:template match="CapitaleSociale" mode="etichetta">Capitale sociale</xsl:template>
<xsl:template match="Causale" mode="etichetta">Causale</xsl:template>
<xsl:template match="CausalePagamento" mode="etichetta">Causale del pagamento</xsl:template>
<xsl:template match="CausaleTrasporto" mode="etichetta">Causale del trasporto</xsl:template>
<xsl:template match="CedentePrestatore" mode="etichetta">Cedente / prestatore (fornitore)</xsl:template>
<xsl:template match="CessionarioCommittente" mode="etichetta">Cessionario / committente (cliente)</xsl:template>
<xsl:template match="CodEORI" mode="etichetta">Codice EORI</xsl:template>
<xsl:template match="CodUfficioPostale" mode="etichetta">Codice ufficio postale</xsl:template>
<xsl:template match="CodiceArticolo" mode="etichetta">Codice articolo</xsl:template>
<xsl:template match="CodiceCIG" mode="etichetta">Codice CIG</xsl:template>
<xsl:template match="CodiceCUP" mode="etichetta">Codice CUP</xsl:template>
<xsl:template match="CodiceCommessaConvenzione" mode="etichetta">Codice commessa o convenzione</xsl:template>
<xsl:template match="CodiceDestinatario" mode="etichetta">Codice destinatario</xsl:template>
<xsl:template match="CodiceFiscale" mode="etichetta">Codice fiscale</xsl:template>
<xsl:template match="CodicePagamento" mode="etichetta">Codice del pagamento</xsl:template>
<xsl:template match="CodiceTipo" mode="etichetta">Tipo di codice</xsl:template>
<xsl:template match="CodiceValore" mode="etichetta">Valore del codice</xsl:template>
<xsl:template match="Cognome" mode="etichetta">Cognome</xsl:template>
<xsl:template match="CognomeQuietanzante" mode="etichetta">Cognome del quietanzante</xsl:template>
<xsl:template match="Comune" mode="etichetta">Comune</xsl:template>
<xsl:template match="CondizioniPagamento" mode="etichetta">Condizioni di pagamento</xsl:template>
<xsl:template match="Contatti" mode="etichetta">Contatti</xsl:template>
<xsl:template match="ContattiTrasmittente" mode="etichetta">Contatti del trasmittente</xsl:template>
<xsl:template match="Data" mode="etichetta">Data</xsl:template>
<xsl:template match="DataDDT" mode="etichetta">Data del DDT</xsl:template>
<xsl:template match="DataDecorrenzaPenale" mode="etichetta">Data di decorrenza della penale</xsl:template>
<xsl:template match="DataFatturaPrincipale" mode="etichetta">Data della fattura principale</xsl:template>
<xsl:template match="DataFinePeriodo" mode="etichetta">Fine del periodo</xsl:template>
<xsl:template match="DataInizioPeriodo" mode="etichetta">Inizio del periodo</xsl:template>
<xsl:template match="DataInizioTrasporto" mode="etichetta">Inizio del trasporto</xsl:template>
<xsl:template match="DataIscrizioneAlbo" mode="etichetta">Data di iscrizione all&#x27;albo</xsl:template>
<xsl:template match="DataLimitePagamentoAnticipato" mode="etichetta">Data limite per il pagamento anticipato</xsl:template>
<xsl:template match="DataOraConsegna" mode="etichetta">Data e ora della consegna</xsl:template>
<xsl:template match="DataOraRitiro" mode="etichetta">Data e ora del ritiro</xsl:template>
<xsl:template match="DataRiferimentoTerminiPagamento" mode="etichetta">Data di riferimento dei termini di pagamento</xsl:template>
<xsl:template match="DataScadenzaPagamento" mode="etichetta">Data di scadenza</xsl:template>
<xsl:template match="DatiAnagrafici" mode="etichetta">Dati anagrafici</xsl:template>
<xsl:template match="DatiAnagraficiVettore" mode="etichetta">Dati anagrafici del vettore</xsl:template>
<xsl:template match="DatiBeniServizi" mode="etichetta">Beni e servizi</xsl:template>
<xsl:template match="DatiBollo" mode="etichetta">Bollo</xsl:template>
<xsl:template match="DatiCassaPrevidenziale" mode="etichetta">Cassa previdenziale</xsl:template>
<xsl:template match="DatiContratto" mode="etichetta">Contratto</xsl:template>
<xsl:template match="DatiConvenzione" mode="etichetta">Convenzione</xsl:template>
<xsl:template match="DatiDDT" mode="etichetta">Documento di trasporto (DDT)</xsl:template>
<xsl:template match="DatiFattureCollegate" mode="etichetta">Fattura collegata</xsl:template>
<xsl:template match="DatiGenerali" mode="etichetta">Dati generali</xsl:template>
<xsl:template match="DatiGeneraliDocumento" mode="etichetta">Dati generali del documento</xsl:template>
<xsl:template match="DatiOrdineAcquisto" mode="etichetta">Ordine di acquisto</xsl:template>
<xsl:template match="DatiPagamento" mode="etichetta">Pagamento</xsl:template>
<xsl:template match="DatiRicezione" mode="etichetta">Ricezione</xsl:template>
<xsl:template match="DatiRiepilogo" mode="etichetta">Riepilogo IVA</xsl:template>
<xsl:template match="DatiRitenuta" mode="etichetta">Ritenuta</xsl:template>
<xsl:template match="DatiSAL" mode="etichetta">Stato avanzamento lavori (SAL)</xsl:template>
<xsl:template match="DatiTrasmissione" mode="etichetta">Dati della trasmissione</xsl:template>
<xsl:template match="DatiTrasporto" mode="etichetta">Trasporto</xsl:template>
<xsl:template match="DatiVeicoli" mode="etichetta">Veicoli (mezzi di trasporto nuovi)</xsl:template>
<xsl:template match="Denominazione" mode="etichetta">Denominazione</xsl:template>
<xsl:template match="Descrizione" mode="etichetta">Descrizione</xsl:template>
<xsl:template match="DescrizioneAttachment" mode="etichetta">Descrizione dell&#x27;allegato</xsl:template>
<xsl:template match="DettaglioLinee" mode="etichetta">Riga</xsl:template>
<xsl:template match="DettaglioPagamento" mode="etichetta">Dettaglio del pagamento</xsl:template>
<xsl:template match="Divisa" mode="etichetta">Valuta</xsl:template>
<xsl:template match="Email" mode="etichetta">E-mail</xsl:template>
<xsl:template match="EsigibilitaIVA" mode="etichetta">Esigibilit&#224; IVA</xsl:template>
<xsl:template match="FatturaElettronica" mode="etichetta">Fattura elettronica</xsl:template>
<xsl:template match="FatturaElettronicaBody" mode="etichetta">Documento</xsl:template>
<xsl:template match="FatturaElettronicaHeader" mode="etichetta">Intestazione</xsl:template>
<xsl:template match="FatturaPrincipale" mode="etichetta">Fattura principale</xsl:template>
<xsl:template match="Fax" mode="etichetta">Fax</xsl:template>
<xsl:template match="FormatoAttachment" mode="etichetta">Formato dell&#x27;allegato</xsl:template>
<xsl:template match="FormatoTrasmissione" mode="etichetta">Formato di trasmissione</xsl:template>
<xsl:template match="GiorniTerminiPagamento" mode="etichetta">Giorni dei termini di pagamento</xsl:template>
<xsl:template match="IBAN" mode="etichetta">IBAN</xsl:template>
<xsl:template match="IdCodice" mode="etichetta">Codice identificativo</xsl:template>
<xsl:template match="IdDocumento" mode="etichetta">Numero del documento</xsl:template>
<xsl:template match="IdFiscaleIVA" mode="etichetta">Identificativo fiscale IVA</xsl:template>
<xsl:template match="IdPaese" mode="etichetta">Paese</xsl:template>
<xsl:template match="IdTrasmittente" mode="etichetta">Trasmittente</xsl:template>
<xsl:template match="ImponibileCassa" mode="etichetta">Imponibile del contributo cassa</xsl:template>
<xsl:template match="ImponibileImporto" mode="etichetta">Imponibile</xsl:template>
<xsl:template match="Importo" mode="etichetta">Importo</xsl:template>
<xsl:template match="ImportoBollo" mode="etichetta">Importo del bollo</xsl:template>
<xsl:template match="ImportoContributoCassa" mode="etichetta">Importo del contributo cassa</xsl:template>
<xsl:template match="ImportoPagamento" mode="etichetta">Importo</xsl:template>
<xsl:template match="ImportoRitenuta" mode="etichetta">Importo della ritenuta</xsl:template>
<xsl:template match="ImportoTotaleDocumento" mode="etichetta">Importo totale del documento</xsl:template>
<xsl:template match="Imposta" mode="etichetta">Imposta</xsl:template>
<xsl:template match="Indirizzo" mode="etichetta">Indirizzo</xsl:template>
<xsl:template match="IndirizzoResa" mode="etichetta">Indirizzo di resa</xsl:template>
<xsl:template match="IscrizioneREA" mode="etichetta">Iscrizione al REA</xsl:template>
<xsl:template match="IstitutoFinanziario" mode="etichetta">Istituto finanziario</xsl:template>
<xsl:template match="MezzoTrasporto" mode="etichetta">Mezzo di trasporto</xsl:template>
<xsl:template match="ModalitaPagamento" mode="etichetta">Modalit&#224; di pagamento</xsl:template>
<xsl:template match="Natura" mode="etichetta">Natura (operazioni senza IVA)</xsl:template>
<xsl:template match="Nazione" mode="etichetta">Nazione</xsl:template>
<xsl:template match="Nome" mode="etichetta">Nome</xsl:template>
<xsl:template match="NomeAttachment" mode="etichetta">Nome dell&#x27;allegato</xsl:template>
<xsl:template match="NomeQuietanzante" mode="etichetta">Nome del quietanzante</xsl:template>
<xsl:template match="NormaDiRiferimento" mode="etichetta">Norma di riferimento</xsl:template>
<xsl:template match="NumItem" mode="etichetta">Numero della voce</xsl:template>
<xsl:template match="Numero" mode="etichetta">Numero</xsl:template>
<xsl:template match="NumeroBollo" mode="etichetta">Numero del bollo</xsl:template>
<xsl:template match="NumeroCivico" mode="etichetta">Numero civico</xsl:template>
<xsl:template match="NumeroColli" mode="etichetta">Numero dei colli</xsl:template>
<xsl:template match="NumeroDDT" mode="etichetta">Numero del DDT</xsl:template>
<xsl:template match="NumeroFatturaPrincipale" mode="etichetta">Numero della fattura principale</xsl:template>
<xsl:template match="NumeroIscrizioneAlbo" mode="etichetta">Numero di iscrizione all&#x27;albo</xsl:template>
<xsl:template match="NumeroLicenzaGuida" mode="etichetta">Numero della licenza di guida</xsl:template>
<xsl:template match="NumeroLinea" mode="etichetta">Numero di riga</xsl:template>
<xsl:template match="NumeroREA" mode="etichetta">Numero REA</xsl:template>
<xsl:template match="PECDestinatario" mode="etichetta">PEC del destinatario</xsl:template>
<xsl:template match="PenalitaPagamentiRitardati" mode="etichetta">Penale per pagamento ritardato</xsl:template>
<xsl:template match="Percentuale" mode="etichetta">Percentuale (%)</xsl:template>
<xsl:template match="PesoLordo" mode="etichetta">Peso lordo</xsl:template>
<xsl:template match="PesoNetto" mode="etichetta">Peso netto</xsl:template>
<xsl:template match="PrezzoTotale" mode="etichetta">Prezzo totale</xsl:template>
<xsl:template match="PrezzoUnitario" mode="etichetta">Prezzo unitario</xsl:template>
<xsl:template match="ProgressivoInvio" mode="etichetta">Progressivo di invio</xsl:template>
<xsl:template match="Provincia" mode="etichetta">Provincia</xsl:template>
<xsl:template match="ProvinciaAlbo" mode="etichetta">Provincia dell&#x27;albo</xsl:template>
<xsl:template match="Quantita" mode="etichetta">Quantit&#224;</xsl:template>
<xsl:template match="RappresentanteFiscale" mode="etichetta">Rappresentante fiscale</xsl:template>
<xsl:template match="RegimeFiscale" mode="etichetta">Regime fiscale</xsl:template>
<xsl:template match="RiferimentoAmministrazione" mode="etichetta">Riferimento dell&#x27;amministrazione</xsl:template>
<xsl:template match="RiferimentoData" mode="etichetta">Data di riferimento</xsl:template>
<xsl:template match="RiferimentoFase" mode="etichetta">Fase dello stato avanzamento</xsl:template>
<xsl:template match="RiferimentoNormativo" mode="etichetta">Riferimento normativo</xsl:template>
<xsl:template match="RiferimentoNumero" mode="etichetta">Numero di riferimento</xsl:template>
<xsl:template match="RiferimentoNumeroLinea" mode="etichetta">Riga di riferimento</xsl:template>
<xsl:template match="RiferimentoTesto" mode="etichetta">Testo di riferimento</xsl:template>
<xsl:template match="Ritenuta" mode="etichetta">Soggetta a ritenuta</xsl:template>
<xsl:template match="ScontoMaggiorazione" mode="etichetta">Sconto / maggiorazione</xsl:template>
<xsl:template match="ScontoPagamentoAnticipato" mode="etichetta">Sconto per pagamento anticipato</xsl:template>
<xsl:template match="Sede" mode="etichetta">Sede</xsl:template>
<xsl:template match="SocioUnico" mode="etichetta">Socio unico</xsl:template>
<xsl:template match="SoggettoEmittente" mode="etichetta">Soggetto emittente</xsl:template>
<xsl:template match="SpeseAccessorie" mode="etichetta">Spese accessorie</xsl:template>
<xsl:template match="StabileOrganizzazione" mode="etichetta">Stabile organizzazione</xsl:template>
<xsl:template match="StatoLiquidazione" mode="etichetta">Stato di liquidazione</xsl:template>
<xsl:template match="Telefono" mode="etichetta">Telefono</xsl:template>
<xsl:template match="TerzoIntermediarioOSoggettoEmittente" mode="etichetta">Terzo intermediario o soggetto emittente</xsl:template>
<xsl:template match="Tipo" mode="etichetta">Tipo</xsl:template>
<xsl:template match="TipoCassa" mode="etichetta">Tipo di cassa</xsl:template>
<xsl:template match="TipoCessionePrestazione" mode="etichetta">Tipo di cessione / prestazione</xsl:template>
<xsl:template match="TipoDato" mode="etichetta">Tipo di dato</xsl:template>
<xsl:template match="TipoDocumento" mode="etichetta">Tipo di documento</xsl:template>
<xsl:template match="TipoResa" mode="etichetta">Tipo di resa (Incoterms)</xsl:template>
<xsl:template match="TipoRitenuta" mode="etichetta">Tipo di ritenuta</xsl:template>
<xsl:template match="Titolo" mode="etichetta">Titolo onorifico</xsl:template>
<xsl:template match="TitoloQuietanzante" mode="etichetta">Titolo del quietanzante</xsl:template>
<xsl:template match="TotalePercorso" mode="etichetta">Totale percorso (km)</xsl:template>
<xsl:template match="Ufficio" mode="etichetta">Ufficio (provincia)</xsl:template>
<xsl:template match="UnitaMisura" mode="etichetta">Unit&#224; di misura</xsl:template>
<xsl:template match="UnitaMisuraPeso" mode="etichetta">Unit&#224; di misura del peso</xsl:template>

</xsl:stylesheet>
