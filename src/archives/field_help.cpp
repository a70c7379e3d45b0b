// A field's help text as the user reads it, and the help texts of the standard fields a new installation's
// archives get (initial_archives.cpp): what each field holds, how it is written and what the documents and
// the e-invoice take from it. A field of the e-invoice names the element it fills, so that a user who reads
// a refusal of the exchange system finds the field to mend.
#include "archives/field_help.h"

#include <algorithm>
#include <iterator>

#include "core/text_lists.h"

namespace archives {

namespace {

// One help entry. role is the predefined role number the text belongs to, and text points at a
// string literal with static storage, so the tables below live for the whole run and Find copies
// the chosen text into the std::string it returns. Role numbers only mean something together with
// their table: client role 30 is the ordinary e-mail address, while supplier role 30 is the
// payment mode. Each text is a single entry, so a role whose help spans several sentences still
// has exactly one record.
struct FieldHelp {
    int role;
    const char* text;
};

// Windows-1252 text, like every field of a structure file; no "#" (the editor shows it as a blank).
const FieldHelp kClientHelp[] = {
    {1,
     "Nome della ditta, della societ\xE0 o dell'ente come va in fattura. Per una persona fisica (\"Persona "
     "Fisica\" = S): cognome e nome, il cognome per primo (Rossi Mario); un cognome di pi\xF9 parole si unisce "
     "al nome con un trattino (De Luca-Mario). Fattura elettronica: Denominazione del cliente, o Cognome e Nome "
     "di una persona fisica."},
    {2,
     "Seguito della ragione sociale quando non sta nel campo sopra. Per una persona fisica lasciarlo vuoto: se "
     "scritto, cognome e nome si prendono da qui. Fattura elettronica: aggiunto alla Denominazione."},
    {3, "Via e numero civico della sede (Via Roma 12). Fattura elettronica: Indirizzo della Sede del cliente."},
    {4,
     "Comune della sede: scritto il comune, il programma propone CAP, provincia e regione. Fattura elettronica: "
     "Comune della Sede."},
    {5,
     "Sigla della provincia in due lettere (BO, TO); vuota per l'estero. Fattura elettronica: Provincia della "
     "Sede."},
    {6,
     "Codice di avviamento postale, 5 cifre; per l'estero quello del paese. Fattura elettronica: CAP della Sede "
     "(00000 per l'estero, che tiene il suo accanto all'indirizzo)."},
    {7, "Regione della sede: il programma la scrive dal comune. Non entra nella fattura elettronica."},
    {8, "Codice del cliente, per ritrovarlo e nei riepiloghi. Non entra nella fattura elettronica."},
    {9,
     "Partita IVA: 11 cifre per l'Italia; di un altro paese come la scrive quel paese, con la sua sigla in "
     "\"Prefisso fiscale paese\". Vuota per un privato senza partita IVA. Fattura elettronica: IdFiscaleIVA del "
     "cliente."},
    {10,
     "Codice fiscale: 16 caratteri per una persona, 11 cifre per una societ\xE0 (spesso uguale alla partita "
     "IVA). Il pulsante \"Calcolo Codice Fiscale\" lo calcola. Fattura elettronica: CodiceFiscale del cliente; per "
     "un privato senza partita IVA \xE8 obbligatorio."},
    {11,
     "Totale fatturato al cliente l'anno precedente. Si scrive a mano: il programma non lo aggiorna da solo. "
     "Non entra nella fattura elettronica."},
    {12,
     "Totale fatturato al cliente nell'anno in corso. Si scrive a mano: il programma non lo aggiorna da solo. "
     "Non entra nella fattura elettronica."},
    {13,
     "Aumento del fatturato rispetto all'anno precedente. Si scrive a mano: il programma non lo aggiorna da "
     "solo. Non entra nella fattura elettronica."},
    {14,
     "Saldo del conto del cliente (quanto deve ancora pagare). Si scrive a mano: il programma non lo aggiorna "
     "da solo. Non entra nella fattura elettronica."},
    {15,
     "Totale fatturato al cliente in tutti gli anni. Si scrive a mano: il programma non lo aggiorna da solo. "
     "Non entra nella fattura elettronica."},
    {16,
     "Data dell'ultima vendita al cliente. Si scrive a mano: il programma non lo aggiorna da solo. Non entra "
     "nella fattura elettronica."},
    {17,
     "Importo dell'ultima vendita al cliente. Si scrive a mano: il programma non lo aggiorna da solo. Non "
     "entra nella fattura elettronica."},
    {18, "Credito massimo concesso al cliente. Non entra nella fattura elettronica."},
    {19,
     "Codice delle scadenze di pagamento, scelto dalla tabella (tasto F8 o doppio clic): 102 = 30 e 60 giorni "
     "fine mese. Il documento ne calcola le scadenze. Fattura elettronica: date e importi di DatiPagamento."},
    {20,
     "Sconto in percentuale del cliente, che i documenti possono proporre nella testata. Fattura elettronica: "
     "ScontoMaggiorazione del documento, quando applicato."},
    {21,
     "Numero del listino (1-5): i documenti del cliente propongono quel Prezzo dell'articolo. Fattura "
     "elettronica: il PrezzoUnitario delle righe."},
    {22,
     "Categoria del cliente (tabella), per raggruppare i clienti nelle ricerche e nei riepiloghi. Non entra "
     "nella fattura elettronica."},
    {23,
     "Seconda categoria del cliente (tabella), per le ricerche e i riepiloghi. Non entra nella fattura "
     "elettronica."},
    {24,
     "Terza categoria del cliente (tabella), per le ricerche e i riepiloghi. Non entra nella fattura "
     "elettronica."},
    {25,
     "Destinazione della merce, se diversa dalla sede: nome. I documenti di trasporto la riportano; la tabella "
     "del cliente ne tiene pi\xF9 d'una. Non entra nella fattura elettronica."},
    {26, "Destinazione della merce: indirizzo. Non entra nella fattura elettronica."},
    {27, "Destinazione della merce: CAP, comune e provincia. Non entra nella fattura elettronica."},
    {28,
     "S = cliente attivo; N = non pi\xF9 attivo: resta in archivio e le ricerche possono escluderlo. Non entra "
     "nella fattura elettronica."},
    {29,
     "Annotazioni sul cliente; il pulsante \"Note\" (F4) apre un testo lungo. Non entra nella fattura "
     "elettronica."},
    {30,
     "Posta elettronica ordinaria del cliente, proposta per inviargli documenti e PDF. L'indirizzo PEC va nel "
     "campo \"PEC\". Non entra nella fattura elettronica."},
    {31,
     "Data da ricordare per il cliente (un contratto, un documento); con il controllo della scadenza attivo "
     "nei parametri dell'archivio, avvicinandosi la scheda si colora. Non entra nella fattura elettronica."},
    {32,
     "Colore della scheda del cliente; si sceglie con \"Colore sfondo\" quando i parametri dell'archivio "
     "gestiscono il colore. Non entra nella fattura elettronica."},
    {33, "Banca del cliente, per le ricevute bancarie. Non entra nella fattura elettronica."},
    {34,
     "Codice ABI (5 cifre) della banca del cliente, per le ricevute bancarie. Non entra nella fattura "
     "elettronica."},
    {35,
     "Codice CAB (5 cifre) dello sportello della banca del cliente, per le ricevute bancarie. Non entra nella "
     "fattura elettronica."},
    {36, "Gruppi di ricerca del cliente: pulsante \"Gruppi di Ric.\". Non entra nella fattura elettronica."},
    {37,
     "Condizioni di pagamento in parole; scelto il \"Codice Scadenze\" dalla tabella, il programma le scrive "
     "da s\xE9. Non entra nella fattura elettronica."},
    {38, "Provvigione dell'agente in percentuale sulle vendite al cliente. Non entra nella fattura elettronica."},
    {39, "Provvigione del sub-agente in percentuale sulle vendite al cliente. Non entra nella fattura elettronica."},
    {40,
     "Modo di pagamento del cliente, con il codice della fattura elettronica all'inizio (MP01 contanti, MP05 "
     "bonifico, MP12 RIBA; tabella). Fattura elettronica: ModalitaPagamento."},
    {41,
     "Fatturato medio del cliente. Si scrive a mano: il programma non lo aggiorna da solo. Non entra nella "
     "fattura elettronica."},
    {42, "Cartella del disco con i file del cliente: pulsante \"Cartella\". Non entra nella fattura elettronica."},
    {43,
     "Ritenuta d'acconto in percentuale (20) proposta sui documenti del cliente, quando la ritenuta \xE8 "
     "gestita. Fattura elettronica: DatiRitenuta."},
    {44,
     "Contributo cassa previdenziale in percentuale (4) proposto sui documenti del cliente. Fattura "
     "elettronica: DatiCassaPrevidenziale."},
    {45, "Sigla breve per ritrovare il cliente con la ricerca rapida. Non entra nella fattura elettronica."},
    {46,
     "N = documenti del cliente senza IVA (casella \"IVA\" dei totali tolta); un codice IVA (22, 10) = quello "
     "di tutte le righe al posto di quello dell'articolo; vuoto = quello di ogni articolo. Fattura elettronica: "
     "AliquotaIVA e Natura delle righe."},
    {47, "Esenzione dal contributo ambientale CONAI, in percentuale. Non entra nella fattura elettronica."},
    {48, "S o vuoto = i documenti del cliente hanno la fattura elettronica; N = no."},
    {49,
     "S = il cliente \xE8 una persona fisica (privato o professionista senza societ\xE0): la fattura "
     "elettronica scrive Cognome e Nome dalla \"Ragione Sociale\". N o vuoto = ditta, societ\xE0 o ente "
     "(Denominazione)."},
    {50,
     "Sigla del paese del cliente (IT, FR, DE); vuota = IT. Fattura elettronica: Nazione e IdPaese; a un "
     "cliente estero va il Codice Destinatario XXXXXXX."},
    {51, "Titolo davanti al nome (Dott., Avv.). Fattura elettronica: Titolo del cliente."},
    {52, "Codice EORI del cliente per le dogane, se lo ha. Fattura elettronica: CodEORI."},
    {53,
     "Codice Destinatario del Sistema di Interscambio (SDI): i 7 caratteri che un'azienda o un professionista "
     "comunica; 6 per un ufficio della Pubblica Amministrazione (codice univoco ufficio). Vuoto se il cliente "
     "riceve alla PEC o non ha codice (si scrive 0000000). Fattura elettronica: CodiceDestinatario."},
    {54, "Come riportare in fattura i documenti di trasporto del cliente. Non entra nella fattura elettronica."},
    {55,
     "S = scissione dei pagamenti (split payment): il cliente versa l'IVA all'erario. Fattura elettronica: "
     "EsigibilitaIVA S."},
    {56, "Codice del punto vendita del cliente e, dopo il $, il suo tipo. Non entra nella fattura elettronica."},
    {57,
     "P = privato: azienda, professionista o persona (fattura verso privati). E = ente della Pubblica "
     "Amministrazione (fattura PA, codice ufficio di 6 caratteri). Vuoto: lo decide il Codice Destinatario. "
     "Fattura elettronica: FormatoTrasmissione FPR12 (P) o FPA12 (E)."},
    {58,
     "Indirizzo PEC del cliente. Fattura elettronica: PECDestinatario, quando il Codice Destinatario \xE8 "
     "vuoto (0000000)."},
    {59,
     "Nome del cliente nei file dei documenti esportati verso altri programmi (contabilit\xE0). Non entra "
     "nella fattura elettronica."},
    {60,
     "Codice del cliente nei file dei documenti esportati verso altri programmi (contabilit\xE0). Non entra "
     "nella fattura elettronica."},
    {61, "S = il cliente si esporta verso il negozio in rete (e-commerce). Non entra nella fattura elettronica."},
};

// Supplier texts for roles 1 through 46, each present once and listed in ascending order, although
// Find does not depend on that order. Every text here ends by saying the field stays out of the
// e-invoice. kClientHelp is different: its entries that feed the e-invoice name the element they
// fill. Edits must keep each number on the supplier field it describes, because the lookup is by
// number alone and nothing checks that a text matches its field.
const FieldHelp kSupplierHelp[] = {
    {1,
     "Nome della ditta o della societ\xE0 del fornitore. Per una persona fisica: cognome e nome, il cognome per "
     "primo (Rossi Mario). Non entra nella fattura elettronica."},
    {2, "Seguito della ragione sociale quando non sta nel campo sopra. Non entra nella fattura elettronica."},
    {3, "Via e numero civico della sede del fornitore. Non entra nella fattura elettronica."},
    {4,
     "Comune della sede: scritto il comune, il programma propone CAP, provincia e regione. Non entra nella "
     "fattura elettronica."},
    {5, "Sigla della provincia in due lettere (BO, TO). Non entra nella fattura elettronica."},
    {6, "Codice di avviamento postale, 5 cifre. Non entra nella fattura elettronica."},
    {7, "Regione della sede: il programma la scrive dal comune. Non entra nella fattura elettronica."},
    {8,
     "Codice del fornitore per ritrovarlo e nei riepiloghi; il programma propone il successivo. Non entra nella "
     "fattura elettronica."},
    {9,
     "Partita IVA del fornitore: 11 cifre per l'Italia; di un altro paese come la scrive quel paese. Non entra "
     "nella fattura elettronica."},
    {10,
     "Codice fiscale del fornitore: 16 caratteri per una persona, 11 cifre per una societ\xE0. Non entra nella "
     "fattura elettronica."},
    {11,
     "Totale acquistato dal fornitore l'anno precedente. Si scrive a mano: il programma non lo aggiorna da "
     "solo. Non entra nella fattura elettronica."},
    {12,
     "Totale acquistato dal fornitore nell'anno in corso. Si scrive a mano: il programma non lo aggiorna da "
     "solo. Non entra nella fattura elettronica."},
    {13,
     "Aumento degli acquisti rispetto all'anno precedente. Si scrive a mano: il programma non lo aggiorna da "
     "solo. Non entra nella fattura elettronica."},
    {14,
     "Saldo del conto del fornitore (quanto resta da pagargli). Si scrive a mano: il programma non lo aggiorna "
     "da solo. Non entra nella fattura elettronica."},
    {15,
     "Totale acquistato dal fornitore in tutti gli anni. Si scrive a mano: il programma non lo aggiorna da "
     "solo. Non entra nella fattura elettronica."},
    {16,
     "Data dell'ultimo acquisto dal fornitore. Si scrive a mano: il programma non lo aggiorna da solo. Non "
     "entra nella fattura elettronica."},
    {17,
     "Importo dell'ultimo acquisto dal fornitore. Si scrive a mano: il programma non lo aggiorna da solo. Non "
     "entra nella fattura elettronica."},
    {18, "Credito massimo concesso dal fornitore. Non entra nella fattura elettronica."},
    {19,
     "Codice delle scadenze di pagamento, scelto dalla tabella (tasto F8 o doppio clic): i documenti di "
     "acquisto ne calcolano le scadenze. Non entra nella fattura elettronica."},
    {20,
     "Sconto in percentuale che i documenti del fornitore propongono nella testata. Non entra nella fattura "
     "elettronica."},
    {21, "Numero del listino (1-5) proposto nei documenti del fornitore. Non entra nella fattura elettronica."},
    {22, "Codice del conto del fornitore in prima nota (contabilit\xE0). Non entra nella fattura elettronica."},
    {23,
     "S = fornitore attivo; N = non pi\xF9 attivo: resta in archivio e le ricerche possono escluderlo. Non "
     "entra nella fattura elettronica."},
    {24,
     "Annotazioni sul fornitore; il pulsante \"Note\" (F4) apre un testo lungo. Non entra nella fattura "
     "elettronica."},
    {25,
     "Posta elettronica del fornitore, proposta per inviargli ordini e PDF. Non entra nella fattura "
     "elettronica."},
    {26,
     "Data da ricordare per il fornitore; con il controllo della scadenza attivo nei parametri dell'archivio, "
     "avvicinandosi la scheda si colora. Non entra nella fattura elettronica."},
    {27,
     "Colore della scheda del fornitore; si sceglie con \"Colore sfondo\" quando i parametri dell'archivio "
     "gestiscono il colore. Non entra nella fattura elettronica."},
    {28, "Gruppi di ricerca del fornitore: pulsante \"Gruppi di Ric.\". Non entra nella fattura elettronica."},
    {29,
     "Condizioni di pagamento in parole; scelto il \"Codice Scadenze\" dalla tabella, il programma le scrive "
     "da s\xE9. Non entra nella fattura elettronica."},
    {30, "Modo di pagamento al fornitore (bonifico, RIBA; tabella). Non entra nella fattura elettronica."},
    {31,
     "Acquistato medio dal fornitore. Si scrive a mano: il programma non lo aggiorna da solo. Non entra nella "
     "fattura elettronica."},
    {32, "Cartella del disco con i file del fornitore: pulsante \"Cartella\". Non entra nella fattura elettronica."},
    {33,
     "Ritenuta d'acconto in percentuale proposta sui documenti del fornitore (un professionista). Non entra "
     "nella fattura elettronica."},
    {34,
     "Contributo cassa previdenziale in percentuale proposto sui documenti del fornitore. Non entra nella "
     "fattura elettronica."},
    {35, "Sigla breve per ritrovare il fornitore con la ricerca rapida. Non entra nella fattura elettronica."},
    {36,
     "N = documenti del fornitore senza IVA (casella \"IVA\" dei totali tolta); un codice IVA (22, 10) = "
     "quello di tutte le righe al posto di quello dell'articolo; vuoto = quello di ogni articolo. Non entra "
     "nella fattura elettronica."},
    {37, "Prefisso dei numeri di lotto degli articoli del fornitore. Non entra nella fattura elettronica."},
    {38, "Categoria del fornitore (tabella), per le ricerche e i riepiloghi. Non entra nella fattura elettronica."},
    {39,
     "Seconda categoria del fornitore (tabella), per le ricerche e i riepiloghi. Non entra nella fattura "
     "elettronica."},
    {40,
     "Terza categoria del fornitore (tabella), per le ricerche e i riepiloghi. Non entra nella fattura "
     "elettronica."},
    {41,
     "S = il fornitore \xE8 una persona fisica; N o vuoto = ditta o societ\xE0. Non entra nella fattura "
     "elettronica."},
    {42,
     "Nome del fornitore nei file dei documenti esportati verso altri programmi (contabilit\xE0). Non entra "
     "nella fattura elettronica."},
    {43,
     "Codice del fornitore nei file dei documenti esportati verso altri programmi (contabilit\xE0). Non entra "
     "nella fattura elettronica."},
    {44, "Provvigione dell'agente in percentuale sugli acquisti dal fornitore. Non entra nella fattura elettronica."},
    {45,
     "Provvigione del sub-agente in percentuale sugli acquisti dal fornitore. Non entra nella fattura "
     "elettronica."},
    {46, "S = il fornitore si esporta verso il negozio in rete (e-commerce). Non entra nella fattura elettronica."},
};

// Article texts for roles 1 through 72, then 79 through 83. Roles 73 to 78 have no entry, so Find
// returns an empty string for them and those fields get no standard help. Only roles 1 and 3 to 10
// name an e-invoice line element (CodiceArticolo, Descrizione, UnitaMisura, AliquotaIVA and
// Natura, PrezzoUnitario); every other entry says the field stays out of it. To give a missing
// role a text, add one entry with that role. A second entry for a role already present would never
// be returned, because Find stops at the first match.
const FieldHelp kArticleHelp[] = {
    {1,
     "Codice dell'articolo, per sceglierlo nelle righe dei documenti. Fattura elettronica: CodiceArticolo della "
     "riga, se la finestra della fattura elettronica lo riporta."},
    {2,
     "Codice a barre dell'articolo (EAN); il menu \"Crea Nuovo Codice a Barre\" ne calcola uno interno. Scritto "
     "nella riga di un documento, trova l'articolo. Non entra nella fattura elettronica."},
    {3,
     "Descrizione dell'articolo. Scelto l'articolo, la riga del documento lo prende: fattura elettronica: "
     "Descrizione della riga."},
    {4,
     "Unit\xE0 di misura (pz, kg, m). Scelto l'articolo, la riga del documento lo prende: fattura elettronica: "
     "UnitaMisura."},
    {5,
     "Codice IVA dell'articolo dalla tabella IVA: 22, 10, 4, o un codice di esenzione con la sua natura. Scelto "
     "l'articolo, la riga del documento lo prende: fattura elettronica: AliquotaIVA e Natura."},
    {6,
     "Prezzo di vendita del listino 1, IVA esclusa o compresa come dice \"Utilit\xE0 > Dati Azienda\", pagina "
     "\"Parametri Programma\". Scelto l'articolo, la riga del documento lo prende: fattura elettronica: "
     "PrezzoUnitario."},
    {7,
     "Prezzo di vendita del listino 2, per i clienti con \"Listino\" 2. Scelto l'articolo, la riga del "
     "documento lo prende: fattura elettronica: PrezzoUnitario."},
    {8,
     "Prezzo di vendita del listino 3, per i clienti con \"Listino\" 3. Scelto l'articolo, la riga del "
     "documento lo prende: fattura elettronica: PrezzoUnitario."},
    {9,
     "Prezzo di vendita del listino 4, per i clienti con \"Listino\" 4. Scelto l'articolo, la riga del "
     "documento lo prende: fattura elettronica: PrezzoUnitario."},
    {10,
     "Prezzo di vendita del listino 5, per i clienti con \"Listino\" 5. Scelto l'articolo, la riga del "
     "documento lo prende: fattura elettronica: PrezzoUnitario."},
    {11, "Sconti di vendita dell'articolo in percentuale, proposti nella riga. Non entra nella fattura elettronica."},
    {12, "Quantit\xE0 sotto la quale l'articolo va riordinato. Non entra nella fattura elettronica."},
    {13, "Giorni di consegna del fornitore. Non entra nella fattura elettronica."},
    {14, "Codice dell'articolo presso il fornitore. Non entra nella fattura elettronica."},
    {15, "Ricarico in percentuale sul costo, per calcolare il prezzo. Non entra nella fattura elettronica."},
    {16, "Categoria merceologica (tabella), per le ricerche e i riepiloghi. Non entra nella fattura elettronica."},
    {17, "Categoria A dell'articolo (tabella), per le ricerche e i riepiloghi. Non entra nella fattura elettronica."},
    {18, "Categoria B dell'articolo (tabella), per le ricerche e i riepiloghi. Non entra nella fattura elettronica."},
    {19, "Categoria C o magazzino dell'articolo (tabella). Non entra nella fattura elettronica."},
    {20, "S = articolo escluso dall'inventario. Non entra nella fattura elettronica."},
    {21, "Quantit\xE0 in magazzino all'inizio dell'anno. Non entra nella fattura elettronica."},
    {22, "Quantit\xE0 in magazzino ora. Non entra nella fattura elettronica."},
    {23, "Fornitori dell'articolo. Non entra nella fattura elettronica."},
    {24, "Data dell'ultimo acquisto. Non entra nella fattura elettronica."},
    {25, "Data del penultimo costo. Non entra nella fattura elettronica."},
    {26, "Data del terzultimo costo. Non entra nella fattura elettronica."},
    {27, "Quantit\xE0 dell'ultimo acquisto. Non entra nella fattura elettronica."},
    {28, "Costo dell'ultimo acquisto, IVA esclusa. Non entra nella fattura elettronica."},
    {29, "Costo del penultimo acquisto. Non entra nella fattura elettronica."},
    {30, "Costo del terzultimo acquisto. Non entra nella fattura elettronica."},
    {31, "Costo medio di tutti gli acquisti. Non entra nella fattura elettronica."},
    {32, "Quantit\xE0 caricata in magazzino nell'anno. Non entra nella fattura elettronica."},
    {33, "Valore caricato in magazzino nell'anno. Non entra nella fattura elettronica."},
    {34, "Quantit\xE0 venduta nell'anno. Non entra nella fattura elettronica."},
    {35, "Valore venduto nell'anno. Non entra nella fattura elettronica."},
    {36, "Prezzo medio di vendita. Non entra nella fattura elettronica."},
    {37, "Quantit\xE0 venduta in media al giorno. Non entra nella fattura elettronica."},
    {38, "Data della prima vendita. Non entra nella fattura elettronica."},
    {39, "Data dell'ultima vendita. Non entra nella fattura elettronica."},
    {40, "Quantit\xE0 contata all'inventario. Non entra nella fattura elettronica."},
    {41, "Costo medio all'inventario. Non entra nella fattura elettronica."},
    {42, "Pezzi in una confezione. Non entra nella fattura elettronica."},
    {43, "Provvigione dell'agente in percentuale sulle vendite dell'articolo. Non entra nella fattura elettronica."},
    {44,
     "Provvigione del sub-agente in percentuale sulle vendite dell'articolo. Non entra nella fattura "
     "elettronica."},
    {45, "Informazioni libere sull'articolo. Non entra nella fattura elettronica."},
    {46, "Ultimi clienti che hanno comprato l'articolo. Non entra nella fattura elettronica."},
    {47, "Quantit\xE0 impegnata da ordini dei clienti. Non entra nella fattura elettronica."},
    {48, "Peso di un'unit\xE0, per il peso dei documenti di trasporto. Non entra nella fattura elettronica."},
    {49, "Quantit\xE0 ordinata ai fornitori e non ancora arrivata. Non entra nella fattura elettronica."},
    {50, "Taglia o misura dell'articolo (tabella). Non entra nella fattura elettronica."},
    {51, "Colore dell'articolo; si sceglie con \"Definisci Colore Articolo\". Non entra nella fattura elettronica."},
    {52, "Costo medio attuale. Non entra nella fattura elettronica."},
    {53, "Spese varie o contributo CONAI per unit\xE0, aggiunti nei documenti. Non entra nella fattura elettronica."},
    {54,
     "S = articolo attivo; N = non pi\xF9 in vendita: resta in archivio e le ricerche possono escluderlo. Non "
     "entra nella fattura elettronica."},
    {55,
     "Annotazioni sull'articolo; il pulsante \"Note\" (F4) apre un testo lungo. Non entra nella fattura "
     "elettronica."},
    {56,
     "Data di scadenza dell'articolo; con il controllo della scadenza attivo nei parametri dell'archivio, "
     "avvicinandosi la scheda si colora. Non entra nella fattura elettronica."},
    {57,
     "Colore della scheda; si sceglie con \"Colore sfondo\" quando i parametri dell'archivio gestiscono il "
     "colore. Non entra nella fattura elettronica."},
    {58, "Gruppi di ricerca dell'articolo: pulsante \"Gruppi di Ric.\". Non entra nella fattura elettronica."},
    {59, "S = articolo composto da altri (distinta base). Non entra nella fattura elettronica."},
    {60, "Costo prima degli sconti del fornitore. Non entra nella fattura elettronica."},
    {61, "Sconti del fornitore sull'acquisto, in percentuale. Non entra nella fattura elettronica."},
    {62, "Quantit\xE0 proposta nella riga quando si sceglie l'articolo. Non entra nella fattura elettronica."},
    {63, "Lotto di produzione dell'articolo. Non entra nella fattura elettronica."},
    {64, "Cartella del disco con i file dell'articolo: pulsante \"Cartella\". Non entra nella fattura elettronica."},
    {65, "Rotazione del magazzino in quantit\xE0. Non entra nella fattura elettronica."},
    {66, "Giorni medi di giacenza in magazzino. Non entra nella fattura elettronica."},
    {67, "Rotazione del magazzino in valore. Non entra nella fattura elettronica."},
    {68,
     "Quantit\xE0 disponibile: in magazzino, meno l'impegnata, pi\xF9 quella in arrivo. Non entra nella "
     "fattura elettronica."},
    {69,
     "Fattore di conversione fra l'unit\xE0 di acquisto e quella di vendita. Non entra nella fattura "
     "elettronica."},
    {70, "Periodo di promozione, dal al. Non entra nella fattura elettronica."},
    {71, "Sigla breve per ritrovare l'articolo con la ricerca rapida. Non entra nella fattura elettronica."},
    {72, "Prezzi secondo la quantit\xE0 acquistata (tabella del campo). Non entra nella fattura elettronica."},
    {79, "Descrizione breve dell'articolo. Non entra nella fattura elettronica."},
    {80, "Prezzo minimo di vendita. Non entra nella fattura elettronica."},
    {81, "Sconto massimo concesso, in percentuale. Non entra nella fattura elettronica."},
    {82, "Codice della confezione. Non entra nella fattura elettronica."},
    {83, "S = l'articolo si esporta verso il negozio in rete (e-commerce). Non entra nella fattura elettronica."},
};

// Linear lookup of a role in one of the tables above. The array is taken by reference so that N is
// deduced and std::begin and std::end cover the whole table; a plain pointer would not bind to
// this parameter. The cost is one comparison per entry, at most 77 for kArticleHelp, and the
// result does not depend on the order of the entries.
template <size_t N>
std::string Find(const FieldHelp (&table)[N], int role) {
    // find_if returns the first entry whose role matches, so if a role is duplicated the earlier
    // text wins; with no match it returns std::end(table). Example: Find(kArticleHelp, 79) passes
    // over the 72 entries for roles 1..72 and stops at the 73rd, the short-description text.
    const auto* found =
        std::find_if(std::begin(table), std::end(table), [role](const FieldHelp& h) { return h.role == role; });
    // A miss yields an empty string rather than a null pointer, so callers test for emptiness.
    // Misses include role 0, a negative role, a role past the table's end and a gap such as
    // article role 75. A hit copies the literal into a new std::string.
    return found == std::end(table) ? std::string() : std::string(found->text);
}

}  // namespace

// Standard help for a predefined role: the archive kind picks the table and the role picks the
// entry. The result is an empty string both for kinds without a table and for roles without an
// entry, so a caller cannot tell those two cases apart. kClientHelp covers roles 1 to 61 with no
// gaps.
std::string StandardFieldHelp(Tarchivio kind, int role) {
    // Only four kinds have texts. Every other Tarchivio value falls to the default and gets an
    // empty string, whatever the role.
    switch (kind) {
    // Article archives read kArticleHelp, including its gap at roles 73..78, which yields empty
    // help.
    case AArticoli78: return Find(kArticleHelp, role);
    // Supplier archives use their own table because supplier numbering differs from the client
    // one. For example, supplier role 22 is the ledger account in prima nota, while client role 22
    // is the first category.
    case AFornitori7: return Find(kSupplierHelp, role);
    // AClienti7 falls through to APersonale78, so both kinds read kClientHelp. Role N of an
    // APersonale78 archive gets the client text for role N, including its wording about the client
    // and the e-invoice.
    case AClienti7:
    case APersonale78: return Find(kClientHelp, role);
    default: return {};
    }
}

// Help for one field of an open archive as the user reads it. It returns the text stored in the
// field's LHELP; when nothing is left after cleaning, it returns a message that names the field
// and says where its help is written. Unlike StandardFieldHelp, it looks only at the archive's own
// field data and does not consult the role tables.
std::string FieldHelpText(const RecArchivio& archive, int field) {
    // Fields are numbered from 1 up to archive.Arita. Zero, negatives and numbers past Arita
    // return an empty string before DatiCampi is touched. This keeps the index below in range as
    // long as DatiCampi holds an entry for every number up to Arita. An empty result therefore
    // means there is no such field, whereas an existing field always gets a non-empty text, either
    // its own help or the fallback message.
    if (field < 1 || field > archive.Arita) return {};
    // DatiCampi is indexed by field number directly, so entry 0 is never read here. Binding a
    // const reference avoids copying the field record.
    const INF_CAMPI& f = archive.DatiCampi[size_t(field)];
    // The stored help has its '#' characters turned into blanks and is then trimmed, matching the
    // rule stated above the tables that '#' shows as a blank. Example: a stored "  Codice#IVA  "
    // gives "Codice IVA"; a stored "##" becomes two blanks, trims to empty and leads to the
    // fallback.
    const std::string text = core::TrimBlanks(core::ReplaceChar(f.LHELP, '#', ' '));
    // Any help with visible text is returned as cleaned, without the fallback wording.
    if (!text.empty()) return text;
    // The fallback is built from NomeCampo alone, quoted. It points the user to the "Aiuto" column
    // of the archive's field data, where a non-blank text replaces this message on the next call.
    return "Il campo \"" + f.NomeCampo +
           "\" non ha un testo di aiuto. Lo si scrive nei dati dei campi "
           "dell'archivio, colonna \"Aiuto\".";
}

}  // namespace archives
