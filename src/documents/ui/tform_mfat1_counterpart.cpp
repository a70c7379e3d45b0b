// The header window's counterpart and pickers: changing or refreshing the recipient, the goods
// destination, the town look-up, the answers, VAT codes and charge captions picked, the duplicate check.
#include "documents/ui/tform_mfat1.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "archives/archive_model.h"
#include "archives/element_editor.h"
#include "archives/field_values.h"
#include "archives/goods_destinations.h"
#include "archives/municipalities.h"
#include "archives/ui/tform_aggcap.h"
#include "archives/ui/tform_inser_entries.h"
#include "archives/ui/tform_tab_d_m.h"
#include "core/dates.h"
#include "core/messages.h"
#include "core/text_lists.h"
#include "core/ui/date_fields.h"
#include "core/ui/table_window.h"
#include "core/ui/window_kit.h"
#include "core/window_globals.h"
#include "documents/current_document.h"
#include "documents/document_types.h"
#include "documents/editing_state.h"
#include "documents/numbering.h"
#include "documents/ui/question_answers.h"
#include "documents/ui/tform_mfat1_parts.h"
#include "documents/ui/tform_mfat2.h"
#include "platform/cp1252.h"

namespace documents {

namespace {

using platform::Q;
using core::EditText;

}  // namespace

// Unless already confirmed, the user is asked first, and a "No" changes nothing. The current code
// is cleared for the choice. When ChooseRecipient returns false, the old code is put back both in
// CurrentRecipientCode and in the header's NOMECLIFATT. On success the whole window is refilled
// from the header record and the document is marked modified. The flag passed as dummy is not read
// afterwards.
void ChangeRecipient(bool confirmed) {
    if (!confirmed && !core::AskYesNo("Confermi cambio " + RecipientLabel + " documento")) return;
    const int32_t previous = CurrentRecipientCode;
    CurrentRecipientCode = -1;
    bool dummy = false;
    if (ChooseRecipient(CounterpartArchive, dummy, false, false)) {
        FillHeaderForm();
        MarkHeaderModified();
    } else {
        CurrentRecipientCode = previous;
        CurrentDocumentHeader.REC.NOMECLIFATT = previous;
    }
}

// Copies the recipient element's predefined fields into the counterpart controls: fields 1, 2 and
// 3 into Edit3 to Edit5, 6 into the postcode (Edit6), 4, 5 and 7 into town, province and zone, and
// 9 and 10 into VAT number and tax code. Without an archive, or with the element not found, it
// returns before touching anything. Otherwise the document is marked modified even when every
// value is unchanged.
void RefreshRecipientFromArchive() {
    if (!CounterpartArchive) return;
    archives::RecArchivio& a = *CounterpartArchive;
    archives::ELEM* e = LocateDocumentRecipient(a, CurrentRecipientCode);
    if (!e) return;
    TFormMfat1& w = HeaderWindow();
    // Each value is trimmed of blanks before it reaches its control.
    auto field = [&](int p) {
        std::string text;
        archives::GetElementPredefinedFieldText(a, e, p, text);
        return Q(core::TrimBlanks(text));
    };
    w.Edit3->setText(field(1));
    w.Edit4->setText(field(2));
    w.Edit5->setText(field(3));
    w.Edit6->setText(field(6));
    w.Edit21->setText(field(4));
    w.Edit22->setText(field(5));
    w.Edit23->setText(field(7));
    w.Edit_Piva->setText(field(9));
    w.Edit_CF->setText(field(10));
    // An invoice (type 1) of a year after 2008 with both codes empty only gets a warning; the
    // blank values still go into the fields.
    if (CurrentDocumentType == 1 && CurrentDocumentYear > 2008 && w.Edit_Piva->text().isEmpty() &&
        w.Edit_CF->text().isEmpty())
        core::ShowWarning("Cliente (" + platform::FromQt(w.Edit3->text()) + ") senza Partita IVA e/o Codice Fiscale");
    // The goods destination (fields 25 to 27) is refreshed only where the window has one, and
    // never for type 7. A name or address holding a destination list comes in blank through
    // BlankIfDestinationList.
    if (HasGoodsDestination() && CurrentDocumentType != 7) {
        w.Edit7->setText(Q(BlankIfDestinationList(platform::FromQt(field(25)))));
        w.Edit8->setText(Q(BlankIfDestinationList(platform::FromQt(field(26)))));
        w.Edit9->setText(field(27));
    }
    MarkHeaderModified();
}

// Question q (1 to 3) is answered in Edit10, Edit11 or Edit12. The current text is offered to
// PickQuestionAnswer, and only a confirmed pick replaces it and marks the document modified.
void PickHeaderAnswer(int q) {
    if (!DocumentEditable || q < 1 || q > 3) return;
    TFormMfat1& w = HeaderWindow();
    QLineEdit* answers[] = {w.Edit10, w.Edit11, w.Edit12};
    std::string answer = EditText(answers[q - 1]);
    if (!PickQuestionAnswer(q, answer)) return;
    answers[q - 1]->setText(Q(answer));
    MarkHeaderModified();
}

// For a sales document the destinations come from the table named after the header's client code
// and the counterpart archive's kind (0 without an archive). Otherwise they come from the user's
// single table.
void ChooseGoodsDestinationForHeader() {
    TFormMfat1& w = HeaderWindow();
    std::string table;
    // The client's table is the one its element editor keeps (named by the archive's kind).
    if (IsSalesDocType()) {
        const int kind = CounterpartArchive ? static_cast<int>(CounterpartArchive->TipoArc7) : 0;
        table = archives::MakeDestinationTableName(CurrentDocumentHeader.REC.NOMECLIFATT, kind);
    } else {
        table = archives::UserDestinationsTable;
    }
    // The current destination goes in as three bar-separated fields, name|address|town, the same
    // layout the result is split by below.
    const std::string current = EditText(w.Edit7) + "|" + EditText(w.Edit8) + "|" + EditText(w.Edit9);
    std::string result;
    // Cleared first, so that a confirmation left from an earlier pick cannot make a cancelled one
    // write its result.
    archives::DestinationPickConfirmed = false;
    archives::ChooseDestination("Tabella delle Destinazioni Merce di " + EditText(w.Edit3), table, current, result);
    if (!archives::DestinationPickConfirmed) return;
    w.Edit7->setText(Q(core::TrimBlanks(core::GetBarField(result, 0))));
    w.Edit8->setText(Q(core::TrimBlanks(core::GetBarField(result, 1))));
    w.Edit9->setText(Q(core::TrimBlanks(core::GetBarField(result, 2))));
    MarkHeaderModified();
}

// Searches with the date the picker shows now and the number text typed in Edit2, either of which
// may differ from the header record until it is read. A result of zero or less means no match; a
// positive one is reported as the progressive number of the earlier document.
void CheckDuplicateDocument() {
    TFormMfat1& w = HeaderWindow();
    const QDate d = w.DateTimePicker1->date();
    core::ShowWait("Controllo i documenti precedentemente inseriti");
    const int32_t found = FindDuplicateDocument(CurrentDocumentHeader.REC.NOMECLIFATT, CurrentDocumentNumber,
                                                d.day(), d.month(), d.year(), EditText(w.Edit2));
    core::HideWait();
    if (found <= 0) core::ShowInfo("Documento non duplicato");
    else core::ReportError("Documento gi\xE0 inserito con il N. progressivo " + std::to_string(found));
}

// Runs only for an editable document of type 1 or 2 whose number text differs from the accepted
// one. A text that parses to the same number as the accepted one is taken at once, without a
// question.
void CheckTypedPrintedNumber() {
    TFormMfat1& w = HeaderWindow();
    const std::string typed = EditText(w.Edit2);
    if (!DocumentEditable || !DocTypeInSet({1, 2}) || typed == w.m_acceptedNumberText) return;
    const int32_t printed = PrintedNumberFromText(typed);
    if (printed == PrintedNumberFromText(w.m_acceptedNumberText)) {
        w.m_acceptedNumberText = typed;
        return;
    }
    // An e-invoice's names, files and notifications belong to a document by its identity; two documents of
    // one number are still two invoices of that number for the buyer and the exchange system.
    const std::optional<PrintedNumberHolder> other = FindDocumentOfPrintedNumber(printed, CurrentDocumentNumber);
    // Only a "Yes" keeps the clashing number. A "No" restores the accepted text in Edit2 and
    // leaves m_acceptedNumberText as it was, so leaving the field again asks nothing.
    if (other && !core::AskYesNoDefaultNo(
                     "Attenzione! Il numero " + std::to_string(printed) + " \xE8 gi\xE0 di un altro documento di "
                     "questo anno e bollettario (N. progressivo " + std::to_string(other->internal) + " del " +
                     core::DateKeyToText(other->dateKey) +
                     "): due documenti avrebbero lo stesso numero. Usarlo comunque")) {
        w.Edit2->setText(Q(w.m_acceptedNumberText));
        return;
    }
    w.m_acceptedNumberText = typed;
}

// Works only with "Modifica dati" ticked; without it the recipient fields are read-only anyway.
void LookUpHeaderTown() {
    TFormMfat1& w = HeaderWindow();
    if (!w.CheckBox_Mod->isChecked()) return;
    const std::string town = HeaderFieldText(w.Edit21);
    // Leaving the field after typing in it changes the town; passing through it only fills what is empty.
    const bool townChanged = w.Edit21->isModified();
    // Reset now, so the next pass through the field without typing counts as unchanged.
    w.Edit21->setModified(false);
    // A counterpart abroad has no Italian town to look up.
    archives::ELEM* counterpart =
        CounterpartArchive ? LocateDocumentRecipient(*CounterpartArchive, CurrentRecipientCode) : nullptr;
    std::string country;
    // The country is read from field 50 of the counterpart. With no counterpart found, the country
    // stays empty and the look-up goes on.
    if (counterpart) archives::GetElementPredefinedFieldText(*CounterpartArchive, counterpart, 50, country);
    if (archives::IsForeignCountryPrefix(country)) return;
    std::string postcode = EditText(w.Edit6), province = EditText(w.Edit22), region = EditText(w.Edit23);
    // The town replaced another while the address still holds that town's CAP: the CAP goes with the town.
    const std::string before = platform::FromQt(w.Edit21->property("townShown").toString());
    const bool townReplaced = townChanged && !core::IsBlank(before) && !archives::IsSameTownName(before, town) &&
                              archives::IsPostcodeOfTown(before, postcode);
    // An empty town or a failed look-up ends here without touching the fields. A found town leaves
    // its name, code, province and region in the archives' Municipality values read below.
    if (town.empty() || !archives::LookUpTownOfAddress(town, postcode, province, townChanged, townReplaced)) return;
    std::vector<archives::MunicipalityPart> parts = {
        {"CAP", &postcode, core::TrimBlanks(archives::MunicipalityCode), townReplaced},
        {"Provincia", &province, core::TrimBlanks(archives::MunicipalityProvince)},
        {"Regione", &region, core::TrimBlanks(archives::MunicipalityRegion)}};
    // If FillMunicipalityParts filled nothing and the town was only passed through, nothing is
    // written. After a typed town, the town takes the name as the municipalities hold it, and
    // postcode, province and zone are written back together.
    const bool filled = archives::FillMunicipalityParts(parts, archives::MunicipalityName, townChanged);
    if (!filled && !townChanged) return;
    if (townChanged) w.Edit21->setText(Q(archives::MunicipalityName));
    w.Edit6->setText(Q(postcode));
    w.Edit22->setText(Q(province));
    w.Edit23->setText(Q(region));
    MarkHeaderModified();
}

// The code comes from the table behind field 5 of the articles archive, starting from the current
// text. A null field, a cancelled pick, an empty pick or the same code changes nothing.
void PickHeaderVatCode(QLineEdit* edit) {
    // A read-only field (document not editable) keeps its code: the table is not even offered.
    if (!edit || edit->isReadOnly()) return;
    std::string picked;
    core::PickArchiveFieldTableValue(archives::ArticlesArchive, EditText(edit), true, 5, picked);
    if (!core::TablePickConfirmed || picked.empty() || picked == EditText(edit)) return;
    edit->setText(Q(picked));
    emit edit->editingFinished();  // re-formatted as a percentage, as when the user types it
    MarkHeaderModified();
}

// A text equal to the current one changes nothing; any other becomes the caption.
// ChargeLabelsChanged tells ShowHeaderPage to store the side's captions when the window closes.
void RenameChargeLabel(QLabel* label) {
    const std::string current = platform::FromQt(label->text());
    const std::string typed = core::AskTextInput("Definizione Nome Campo", "Nome da dare al campo", current, true);
    if (typed == current) return;  // left as it was, or the window was cancelled
    label->setText(Q(typed));
    ChargeLabelsChanged = true;
}

// Nothing opens without a counterpart archive, or when the document's recipient is not found in
// it.
void ViewCounterpartElement() {
    if (!CounterpartArchive) return;
    archives::ELEM* e = LocateDocumentRecipient(*CounterpartArchive, CurrentRecipientCode);
    if (!e) return;
    archives::EditArchiveElement(CounterpartArchive, e, archives::EditorView);
}


}  // namespace documents
