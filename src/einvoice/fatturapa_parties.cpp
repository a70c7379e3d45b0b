// The header of the e-invoice file: its root, the transmission, and each party (seller, representative,
// recipient, intermediary) with the names, addresses and tax ids the schema and the exchange checks want.
//
// A private buyer without a recipient code gets "0000000" (with PECDestinatario when it has a PEC address); a buyer
// outside Italy (its country, or its VAT prefix) gets "XXXXXXX", a business of San Marino its tax office's "2R4GTO8"
// (a code typed wins), and its own VAT number under its own IdPaese. Country and number are read once
// (archives::ReadCountryTaxId): the ISO country of the number's own prefix (a client in Monaco with "FR..." is FR),
// else the address's, which Nazione always keeps ("EL" and "XI" are GR and GB, core::VatPrefixRules). A buyer abroad
// with no identifier is refused with 00417 naming the field to type; a public office without its code with one
// message (kMissingOfficeCode). An address abroad keeps its postcode beside the street, or beside the town; a street
// or town over 60 characters is refused naming the field. The seller is read from the company data at each build
// (seller_checks.h).
#include "einvoice/fatturapa_parties.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include "archives/archive_model.h"
#include "archives/code_checks.h"
#include "archives/predefined_fields.h"
#include "core/company_data.h"
#include "core/dates.h"
#include "core/last_values.h"
#include "core/command_failure.h"
#include "core/messages.h"
#include "core/number_format.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "documents/current_document.h"
#include "documents/document_totals.h"
#include "documents/document_types.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/file_name.h"
#include "einvoice/fill_from_document.h"
#include "documents/line_helpers.h"
#include "documents/numbering.h"
#include "documents/type_parameters.h"
#include "einvoice/exchange_checks.h"
#include "einvoice/invoice_body.h"
#include "einvoice/xml_schema.h"
#include "einvoice/xml_text_writer.h"
#include "platform/whole_file.h"
#include "einvoice/fatturapa_builder.h"

namespace einvoice::parties {

using core::IsBlank;


// Empties, in memory, the names that do not apply to the party, and reports the missing ones.
void CheckPartyNameValues(bool isPerson, std::string& firstName, std::string& surname, const std::string& party,
                          std::string& companyName) {
    if (isPerson) {
        companyName.clear();
        if (IsBlank(firstName)) AddXmlError("Inserire il Nome " + party);
        if (IsBlank(surname)) AddXmlError("Inserire il Cognome " + party);
    } else {
        firstName.clear();
        surname.clear();
        if (IsBlank(companyName)) AddXmlError("Inserire la Denominazione " + party);
    }
}

void WriteNames(int indent, bool isPerson, const std::string& firstName, const std::string& surname,
                const std::string& companyName) {
    if (isPerson) {
        WriteRequiredElement(indent, "Nome", firstName, 1, 60);
        WriteRequiredElement(indent, "Cognome", surname, 1, 60);
    } else {
        WriteRequiredElement(indent, "Denominazione", companyName, 1, 80);
    }
}

constexpr size_t kAddressRoom = 60;  // Indirizzo and Comune

// A street or town longer than the schema's 60 characters: the message names the party's field to shorten
// (the file would only cut it); the value is written cut, so that the refusal is said once.
std::string FittedAddressPart(const std::string& text, const char* fieldName, const std::string& party) {
    const std::string value = core::TrimBlanks(text);
    if (value.size() <= kAddressRoom) return value;
    AddXmlError("Il campo \"" + std::string(fieldName) + "\" " + party + " ha " + std::to_string(value.size()) +
                " caratteri, la fattura elettronica ne ammette " + std::to_string(kAddressRoom) + ": accorciarlo (" +
                value + ")");
    return value.substr(0, kAddressRoom);
}

// `party` names whose address it is ("del cliente") in the messages.
void WriteAddress(int indent, const std::string& address, const std::string* number, const std::string& postcode,
                  const std::string& town, const std::string& province, const std::string& nation,
                  const std::string& party) {
    std::string street = FittedAddressPart(address, "Indirizzo", party);
    std::string place = FittedAddressPart(town, "Citt\xE0", party);
    // The schema's CAP is an Italian one, five digits: an address abroad states "00000" and keeps its own
    // postcode beside the street, as Italian practice does, or beside the town where the street leaves no
    // room for it.
    const bool abroad = core::TrimBlanks(nation) != "IT";
    const std::string foreignPostcode = abroad ? core::TrimBlanks(postcode) : std::string();
    if (!foreignPostcode.empty()) {
        if (street.size() + 1 + foreignPostcode.size() <= kAddressRoom)
            street = core::JoinWithSeparator(street, " ", foreignPostcode);
        else if (foreignPostcode.size() + 1 + place.size() <= kAddressRoom)
            place = core::JoinWithSeparator(foreignPostcode, " ", place);
        else
            AddXmlWarning("Il CAP " + foreignPostcode + " " + party +
                          " non trova posto accanto all'indirizzo n\xE9 "
                          "alla citt\xE0: il file non lo riporta");
    }
    WriteRequiredElement(indent, "Indirizzo", street, 1, 60);
    if (number) WriteOptionalElement(indent, "NumeroCivico", *number, 1, 8);
    WriteRequiredElement(indent, "CAP", abroad ? std::string("00000") : postcode, 5, 5);
    WriteRequiredElement(indent, "Comune", place, 1, 60);
    WriteOptionalElement(indent, "Provincia", province, 2, 2);
    WriteRequiredElement(indent, "Nazione", nation, 2, 2);
}

// The buyer's countries and VAT code: the country of its address (its e-invoice data's, as an ISO code),
// and the one that issued its VAT number, named by the number's prefix where it has one ("FR40303265045" for
// a client in Monaco); the code as that country writes it.
archives::CountryTaxId BuyerTaxId(const EInvoiceFormData& form) {
    return archives::ReadCountryTaxId(documents::CurrentDocumentHeader.REC.PartitaIva, form.Ed_IT6);
}

// Invoices to businesses of San Marino go through the exchange system to its tax office, which forwards them.
constexpr const char* kSanMarinoOfficeCode = "2R4GTO8";

// The recipient code of a private (business or consumer) buyer: the one typed, else the exchange system's
// "0000000" (delivered at its PEC address or in its tax drawer). A buyer abroad has neither: "XXXXXXX", and
// a business of San Marino (one with a VAT number of its own) the code of its tax office; a code typed for
// either wins.
std::string PrivateRecipientCode(const std::string& typed, const archives::CountryTaxId& buyer) {
    const bool noCode = typed.empty() || typed == "0000000";
    if (buyer.country == "IT" || !noCode) return typed.empty() ? "0000000" : typed;
    const bool business = !IsBlank(buyer.code) && buyer.code != kNoForeignTaxId;
    return buyer.country == "SM" && business ? kSanMarinoOfficeCode : "XXXXXXX";
}

// The name the clients' (or suppliers') window gives the VAT number field of the document's recipient.
std::string RecipientVatFieldName() {
    constexpr int kVatNumberRole = 9;
    const archives::RecArchivio* archive =
        documents::IsSalesDocType() ? archives::ClientsArchive : archives::SuppliersArchive;
    if (archive && archives::HasPredefinedField(*archive, kVatNumberRole)) {
        const int field = archives::MapPredefinedField(*archive, kVatNumberRole);
        const std::string name = core::TrimBlanks(archive->DatiCampi[size_t(field)].NomeCampo);
        if (!name.empty()) return name;
    }
    return "Partita IVA";
}

// ---- header ----

void WriteRoot(const EInvoiceFormData& form) {
    WriteXmlLine(0, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    WriteXmlLine(0, "<?xml-stylesheet type=\"text/xsl\" href=\"fatturapa_v1." + core::EInvoiceMinorVersionText() +
                        ".xsl\"?>");
    const std::string ds = "xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"";
    const std::string xsi = "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";
    if (core::EInvoiceFormatVersion >= 2) {
        const std::string ns = "http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2";
        WriteXmlLine(0, "<p:FatturaElettronica versione=\"" + GetTransmissionFormatCode(form.RadioButton_UPA6) + "\"");
        WriteXmlLine(0, ds);
        WriteXmlLine(0, "xmlns:p=\"" + ns + "\"");
        WriteXmlLine(0, xsi);
        WriteXmlLine(0, "xsi:schemaLocation=\"" + ns + " fatturaordinaria_v1.2.xsd \">");
    } else {
        const std::string minor = core::EInvoiceMinorVersionText();
        WriteXmlLine(0, "<p:FatturaElettronica versione=\"1." + minor + "\"");
        WriteXmlLine(0, ds);
        WriteXmlLine(0, "xmlns:p=\"http://www.fatturapa.gov.it/sdi/fatturapa/v1." + minor + "\"");
        WriteXmlLine(0, xsi + ">");
    }
}

void WriteTransmission(const EInvoiceFormData& form) {
    WriteXmlLine(4, "<DatiTrasmissione>");
    OpenXmlBlock(6, "<IdTrasmittente>", "1.1.1");
    WriteRequiredElement(8, "IdPaese", core::TransmitterCountry, 2, 2);
    const std::string transmitterCode = VatNumberWithoutCountry(core::TransmitterCountry, core::TransmitterTaxId);
    WriteRequiredElement(8, "IdCodice", transmitterCode, 1, 28);
    CheckFiscalIdInXml(core::TransmitterCountry, transmitterCode, "Id. Fiscale del Trasmittente", "Codice 00300 - ");
    WriteXmlLine(6, "</IdTrasmittente>");
    WriteRequiredElement(6, "ProgressivoInvio", form.Ed_NumInvio1, 1, 10);
    WriteRequiredElement(6, "FormatoTrasmissione", GetTransmissionFormatCode(form.RadioButton_UPA6), 5, 5);
    // From format 1.2 on the code's length must match the format (6 for FPA12, 7 for FPR12): the
    // whole code is written and a mismatch is reported by the exchange checks as the system would,
    // never cut to a code that names another office.
    const int minLength = core::EInvoiceFormatVersion >= 2 ? 6 : form.RadioButton_UPA6 ? 6 : 7;
    const int maxLength = core::EInvoiceFormatVersion >= 2 ? 7 : minLength;
    // A public office is reached only through its own code, which nothing can stand in for.
    std::string recipientCode = core::TrimBlanks(form.Ed_CodUf1);
    if (!form.RadioButton_UPA6) recipientCode = PrivateRecipientCode(recipientCode, BuyerTaxId(form));
    if (recipientCode.empty()) {
        AddXmlError(kMissingOfficeCode);
        WriteXmlLine(6, "<CodiceDestinatario></CodiceDestinatario>");
    } else {
        WriteRequiredElement(6, "CodiceDestinatario", recipientCode, minLength, maxLength);
    }
    if (!IsBlank(core::TransmitterPhone + core::TransmitterEmail)) {
        OpenXmlBlock(6, "<ContattiTrasmittente>", "1.1.5");
        WriteOptionalElement(8, "Telefono", core::TransmitterPhone, 5, 12);
        WriteOptionalElement(8, "Email", core::TransmitterEmail, 7, 256);
        WriteXmlLine(6, "</ContattiTrasmittente>");
    }
    if (!form.RadioButton_UPA6 && recipientCode == "0000000")
        WriteOptionalElement(6, "PECDestinatario", form.Ed_PecCl1, 7, 256);
    WriteXmlLine(4, "</DatiTrasmissione>");
}

void WriteSeller(const EInvoiceFormData& form) {
    using namespace core;
    WriteXmlLine(4, "<CedentePrestatore>");
    WriteXmlLine(6, "<DatiAnagrafici>");
    WriteVatIdBlock(8, "1.2.1.1", SellerVatCountry, VatNumberWithoutCountry(SellerVatCountry, SellerVatNumber),
                    "Partita IVA del Cedente / Prestatore", "Codice 00301 - ");
    CheckFiscalIdInXml(SellerVatCountry, SellerFiscalCode, "Codice Fiscale del Cedente / Prestatore");
    WriteOptionalElement(8, "CodiceFiscale", SellerFiscalCode, 11, 16);
    OpenXmlBlock(8, "<Anagrafica>", "1.2.1.3");
    CheckPartyNameValues(SellerIsPerson, SellerFirstName, SellerSurname, "del Cedente / Prestatore", SellerName);
    WriteNames(10, SellerIsPerson, SellerFirstName, SellerSurname, SellerName);
    WriteOptionalElement(10, "Titolo", SellerTitle, 2, 10);
    WriteOptionalElement(10, "CodEORI", SellerEoriCode, 13, 17);
    WriteXmlLine(8, "</Anagrafica>");
    WriteOptionalElement(8, "AlboProfessionale", SellerProfessionalRegister, 1, 60);
    WriteOptionalElement(8, "ProvinciaAlbo", SellerRegisterProvince, 2, 2);
    WriteOptionalElement(8, "NumeroIscrizioneAlbo", SellerRegisterNumber, 1, 60);
    WriteOptionalElement(8, "DataIscrizioneAlbo", FormatXmlDate(SellerRegisterDate), 10, 10);
    const std::string regime = LeadingCode4(GetFiscalRegimeCode());
    WriteRequiredElement(8, "RegimeFiscale", regime, 4, 4);
    if (!IsFiscalRegimeOfFormat(regime))
        AddXmlError("Codice 00200 - Il regime fiscale " + regime + " non \xE8 previsto dal formato FatturaPA 1." +
                    core::EInvoiceMinorVersionText() + ": sceglierne un altro nei dati della ditta");
    WriteXmlLine(6, "</DatiAnagrafici>");
    OpenXmlBlock(6, "<Sede>", "1.2.2");
    WriteAddress(8, SellerAddress, &SellerStreetNumber, SellerPostcode, SellerTown, SellerProvince,
                 ResolveCountryCode(SellerNation), "dell'azienda (Dati Azienda)");
    WriteXmlLine(6, "</Sede>");
    if (SellerNonResident) {
        OpenXmlBlock(6, "<StabileOrganizzazione>", "1.2.3");
        WriteAddress(8, SellerEstablishmentAddress, &SellerEstablishmentStreetNumber, SellerEstablishmentPostcode,
                     SellerEstablishmentTown, SellerEstablishmentProvince,
                     ResolveCountryCode(SellerEstablishmentNation), "della stabile organizzazione (Dati Azienda)");
        WriteXmlLine(6, "</StabileOrganizzazione>");
    }
    if (SellerInReaRegister) {
        OpenXmlBlock(6, "<IscrizioneREA>", "1.2.4");
        WriteRequiredElement(8, "Ufficio", SellerReaOffice, 2, 2);
        WriteRequiredElement(8, "NumeroREA", SellerReaNumber, 1, 20);
        // An empty capital is left out: "0.00" would state a capital the company does not have.
        if (!IsBlank(SellerShareCapital))
            WriteOptionalElement(8, "CapitaleSociale", XmlAmount(12, ParseXmlNumber(SellerShareCapital)), 4, 15);
        WriteOptionalElement(8, "SocioUnico", LeadingCode2(GetSingleMemberCode()), 2, 2);
        WriteRequiredElement(8, "StatoLiquidazione", LeadingCode2(GetLiquidationStateCode()), 2, 2);
        WriteXmlLine(6, "</IscrizioneREA>");
    }
    // Contacts are worth writing whenever one of them exists, not only with a phone number.
    if (!IsBlank(SellerPhone) || !IsBlank(SellerFax) || !IsBlank(SellerEmail)) {
        OpenXmlBlock(6, "<Contatti>", "1.2.5");
        WriteOptionalElement(8, "Telefono", SellerPhone, 5, 12);
        WriteOptionalElement(8, "Fax", SellerFax, 5, 12);
        WriteOptionalElement(8, "Email", SellerEmail, 7, 256);
        WriteXmlLine(6, "</Contatti>");
    }
    WriteOptionalElement(6, "RiferimentoAmministrazione", form.Ed_Rif_126, 1, 20);
    WriteXmlLine(4, "</CedentePrestatore>");
}

void WriteRepresentative() {
    using namespace core;
    if (!SellerHasRepresentative) return;
    WriteXmlLine(4, "<RappresentanteFiscale>");
    WriteXmlLine(6, "<DatiAnagrafici>");
    WriteVatIdBlock(8, "1.3.1.1", RepresentativeVatCountry,
                    VatNumberWithoutCountry(RepresentativeVatCountry, RepresentativeVatNumber),
                    "Partita IVA del Rappresentante fiscale", "Codice 00303 - ");
    WriteOptionalElement(8, "CodiceFiscale", RepresentativeFiscalCode, 11, 16);
    CheckFiscalIdInXml(RepresentativeVatCountry, RepresentativeFiscalCode, "Codice Fiscale del Rappresentante fiscale");
    OpenXmlBlock(8, "<Anagrafica>", "1.3.1.3");
    CheckPartyNameValues(RepresentativeIsPerson, RepresentativeFirstName, RepresentativeSurname,
                         "del Rappresentante fiscale in Italia del Cedente / Prestatore", RepresentativeName);
    WriteNames(10, RepresentativeIsPerson, RepresentativeFirstName, RepresentativeSurname, RepresentativeName);
    WriteOptionalElement(10, "Titolo", RepresentativeTitle, 2, 10);
    WriteOptionalElement(10, "CodEORI", RepresentativeEoriCode, 13, 17);
    WriteXmlLine(8, "</Anagrafica>");
    WriteXmlLine(6, "</DatiAnagrafici>");
    WriteXmlLine(4, "</RappresentanteFiscale>");
}

void WriteRecipient(EInvoiceFormData& form) {
    const auto& h = documents::CurrentDocumentHeader.REC;
    const archives::CountryTaxId buyer = BuyerTaxId(form);
    // The country field is the address's; the identifier is the issuing country's, which may differ.
    form.Ed_IT6 = buyer.nation;
    WriteXmlLine(4, "<CessionarioCommittente>");
    WriteXmlLine(6, "<DatiAnagrafici>");
    const std::string& vat = buyer.code;
    if (!IsBlank(vat))
        WriteVatIdBlock(8, "1.4.1.1", buyer.country, vat, "Partita IVA del Cessionario / Committente", "Codice 00305 - ");
    WriteOptionalElement(8, "CodiceFiscale", h.CodiceFisc, 11, 16);
    CheckFiscalIdInXml(buyer.country, h.CodiceFisc, "Codice Fiscale del Cessionario / Committente", "Codice 00306 - ");
    if (IsBlank(vat) && IsBlank(h.CodiceFisc)) {
        std::string error =
            "Codice 00417 - Almeno uno dei campi Partita IVA e Codice Fiscale del Cessionario deve "
            "essere valorizzato.";
        // Abroad the Italian fiscal code has no place: the exchange system takes the buyer's own tax number
        // under its country, or any code that stands for a buyer who has none.
        if (buyer.country != "IT")
            error += " Per un cliente estero senza partita IVA scrivere nel campo \"" + RecipientVatFieldName() +
                     "\" del cliente, e della testata del documento, il suo codice fiscale estero o, se non ne ha, " +
                     kNoForeignTaxId + " (undici volte 9)";
        AddXmlError(error);
    }
    if (form.RadioButton_UPA6 && !IsBlank(vat) && core::TrimBlanks(vat) == core::TrimBlanks(h.CodiceFisc))
        AddXmlWarning("Gli Enti che non emettono Fattura non hanno la  Partita IVA.  E\x92 consigliabile cancellare "
                      "la Partita IVA e lasciare solo il Codice Fiscale.");
    OpenXmlBlock(8, "<Anagrafica>", "1.4.1.3");
    if (form.CheckBox_Fis6) {
        std::string surname, firstName;
        GetRecipientPersonName(surname, firstName);
        WriteRequiredElement(10, "Nome", firstName, 1, 60);
        WriteRequiredElement(10, "Cognome", surname, 1, 60);
        if (form.RadioButton_UPA6)
            AddXmlWarning("Gli Enti di solito non sono persone fisiche.  Controllare la casella di spunta "
                          "\"Persona Fisica\".");
    } else {
        WriteRequiredElement(10, "Denominazione", h.DestFattNom1 + " " + h.DestFattNom2, 1, 80);
    }
    WriteOptionalElement(10, "Titolo", form.Ed_TitOnor6, 2, 10);
    WriteOptionalElement(10, "CodEORI", form.Ed_NumEori6, 13, 17);
    WriteXmlLine(8, "</Anagrafica>");
    WriteXmlLine(6, "</DatiAnagrafici>");
    OpenXmlBlock(6, "<Sede>", "1.4.2");
    WriteAddress(8, h.DestFattInd, nullptr, h.Cap, h.DestFattCit, h.Prov, form.Ed_IT6, "del cliente");
    WriteXmlLine(6, "</Sede>");
    WriteXmlLine(4, "</CessionarioCommittente>");
}

void WriteIntermediary(EInvoiceFormData& form) {
    if (form.CheckBox_151 && !IsBlank(form.Ed_15112_Iva)) {
        form.Ed_15111_IdP = core::ResolveCountryCode(form.Ed_15111_IdP);
        WriteXmlLine(4, "<TerzoIntermediarioOSoggettoEmittente>");
        OpenXmlBlock(6, "<DatiAnagrafici>", "1.5.1");
        WriteVatIdBlock(8, "1.5.1.1", form.Ed_15111_IdP, VatNumberWithoutCountry(form.Ed_15111_IdP, form.Ed_15112_Iva),
                        "Partita IVA del Terzo Intermediario");
        WriteOptionalElement(8, "CodiceFiscale", form.Ed_1512_CodFisc, 11, 16);
        CheckFiscalIdInXml(form.Ed_15111_IdP, form.Ed_1512_CodFisc, "Codice Fiscale del Terzo Intermediario");
        OpenXmlBlock(8, "<Anagrafica>", "1.5.1.3");
        CheckPartyNameValues(form.CheckBox_15Fis, form.Ed_15132_Nome, form.Ed_15133_Cogn, "del Terzo Intermediario",
                             form.Ed_15131_Den);
        WriteNames(10, form.CheckBox_15Fis, form.Ed_15132_Nome, form.Ed_15133_Cogn, form.Ed_15131_Den);
        WriteOptionalElement(10, "Titolo", form.Ed_15134_Tit, 2, 10);
        WriteOptionalElement(10, "CodEORI", form.Ed_15135_Eori, 13, 17);
        WriteXmlLine(8, "</Anagrafica>");
        WriteXmlLine(6, "</DatiAnagrafici>");
        WriteXmlLine(4, "</TerzoIntermediarioOSoggettoEmittente>");
    }
    const std::string issuer = form.RadioGroup_16 == 1 ? "CC" : form.RadioGroup_16 >= 2 ? "TZ" : "";
    WriteOptionalElement(4, "SoggettoEmittente", issuer, 2, 2);
}

}  // namespace einvoice::parties
