#include "einvoice/fill_from_document.h"

#include <QByteArray>
#include <QFile>
#include <algorithm>

#include "archives/archive_model.h"
#include "archives/field_values.h"
#include "archives/predefined_fields.h"
#include "core/company_data.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "documents/current_document.h"
#include "documents/document_totals.h"
#include "documents/document_types.h"
#include "einvoice/einvoice_globals.h"
#include "documents/line_helpers.h"
#include "documents/numbering.h"
#include "documents/type_parameters.h"
#include "einvoice/xml_text_writer.h"
#include "platform/file_find.h"
#include "platform/text_file.h"

namespace einvoice {

namespace {

void NumberGridRows(StateGrid& grid) {
    for (int r = 1; r < grid.RowCount(); ++r) grid.SetCell(0, r, std::to_string(r));
}

std::string TotalText() {
    return core::FormatNumber(core::DocumentTotalsFormatCode, false, documents::CurrentDocumentHeader.REC.TOT_FATTURA);
}

}  // namespace

void ImportPaymentSchedule(EInvoiceFormData& form, bool showMessages, bool clearFirst) {
    StateGrid& grid = form.StringGrid_242;
    std::string list = documents::CurrentDocumentHeader.REC.sScadDoc;
    const int n = std::max(0, core::TextToIntDef(core::PopBarField(list)));
    grid.SetRowCount(std::max(n + 1, 4));
    if (clearFirst && !core::KeepEInvoicePaymentTable) grid.ClearRows();
    for (int r = 1; r <= n; ++r) {
        grid.SetCell(4, r, core::PopBarField(list));
        grid.SetCell(5, r, core::PopBarField(list));
    }
    if (core::KeepEInvoicePaymentTable) {
        for (int r = n + 1; r < grid.RowCount(); ++r) {
            grid.SetCell(4, r, "");
            grid.SetCell(5, r, "");
        }
    }
    ReportPaymentImport(form, n, showMessages);
    const std::string method = LeadingCode4(ComboItemText(PaymentMethodItems, form.Cb_CondPag6));
    for (int r = 1; r < grid.RowCount() && !core::IsBlank(grid.Cell(5, r)); ++r) grid.SetCell(1, r, method);
}

void ReportPaymentImport(EInvoiceFormData& form, int count, bool showMessages) {
    StateGrid& grid = form.StringGrid_242;
    const bool hasTotal = core::IsNonZero(documents::CurrentDocumentHeader.REC.TOT_FATTURA);
    if (showMessages) {
        if (count == 1) {
            core::ShowInfo("E\x92 stata importata una sola scadenza");
        } else if (count > 1) {
            core::ShowInfo("Sono state importare " + std::to_string(count) + " scadenze");
        } else if (hasTotal) {
            core::ShowInfo("E' stato importato il solo importo");
            grid.SetCell(5, 1, TotalText());
        } else {
            core::ShowInfo("Non esistono scadenze nel documento attivo");
        }
    } else {
        if (count < 1 && hasTotal) grid.SetCell(5, 1, TotalText());
        if (count >= 1) form.CheckBox_24 = true;
    }
    NumberGridRows(grid);
}

void CheckPaymentTotal(EInvoiceFormData& form) {
    if (!form.CheckBox_24) return;
    const StateGrid& grid = form.StringGrid_242;
    double sum = 0;
    for (int r = 1; r < grid.RowCount(); ++r) sum += core::TextToFloatDef(grid.Cell(5, r), core::AmountFormatCode);
    const auto& h = documents::CurrentDocumentHeader.REC;
    const double due =
        core::RoundByTypeCode(core::AmountFormatCode, true, documents::GetContributionDeduction() + h.TOT_FATTURA);
    const double paid = core::RoundByTypeCode(core::AmountFormatCode, true, sum);
    if (core::IsNonZero(paid) && core::IsNonZero(due - paid) && core::IsZero(h.TotaleRitAcc)) {
        if (core::AskYesNo("Il totale da pagare non corrisponde con il totale documento, lo modifico"))
            ImportPaymentSchedule(form, false, false);
    }
}

bool IsBankPaymentMethod(const std::string& code) {
    return code == "MP05" || code == "MP12" || code == "MP19" || code == "MP20" || code == "MP21";
}

void CheckPaymentData(const EInvoiceFormData& form) {
    if (!form.CheckBox_24) return;
    const StateGrid& g = form.StringGrid_242;
    const std::string method = core::TrimBlanks(g.Cell(1, 1));
    bool warn = method.empty() || core::IsBlank(g.Cell(5, 1));
    if (!warn && IsBankPaymentMethod(method)) {
        warn = true;
        for (int c : {12, 6, 7, 8, 9})
            if (!core::IsBlank(g.Cell(c, 1))) warn = false;
    }
    if (warn) core::ShowWarningT("Controllare i dati relativi ai Pagamenti");
}

std::string EncodeBase64Text(const std::string& bytes) {
    const QByteArray encoded = QByteArray(bytes.data(), qsizetype(bytes.size())).toBase64();
    std::string out;
    out.reserve(size_t(encoded.size()) + size_t(encoded.size()) / 76 * 2);
    for (qsizetype i = 0; i < encoded.size(); i += 76) {
        if (i > 0) out += "\r\n";
        out.append(encoded.constData() + i, size_t(std::min<qsizetype>(76, encoded.size() - i)));
    }
    return out;
}

std::string FileToBase64Text(const std::string& path) {
    QFile file(platform::ToQtPath(platform::NativePath(path)));
    if (!file.open(QIODevice::ReadOnly)) return "";
    const QByteArray bytes = file.readAll();
    return EncodeBase64Text(std::string(bytes.constData(), size_t(bytes.size())));
}

std::string AttachmentBase64(const std::string& fileName) {
    const std::string trimmed = core::TrimBlanks(fileName);
    if (trimmed.empty()) return "";
    // The grid keeps bare names; anything else is reduced to its last part inside the year folder.
    std::string name = core::GetFileNameOfPath(platform::NativePath(trimmed));
    if (name.empty() || name == "." || name == "..") return "";
    const std::string path = core::BuildPath(ConservationYearFolder, name);
    if (!platform::FileExists(path)) return "";
    return FileToBase64Text(path);
}

bool IsEnteText(const std::string& text) { return !(!text.empty() && (text[0] == 'P' || text[0] == 'p')); }

void SplitPersonName(const std::string& text, std::string& surname, std::string& firstName) {
    std::string rest = text;
    const size_t colon = rest.find(':');
    if (colon != std::string::npos) rest = rest.substr(colon + 1);
    rest = core::TrimBlanks(rest);
    size_t cut = rest.find('-');
    if (cut == std::string::npos) cut = rest.find(' ');
    if (cut == std::string::npos) {
        surname = rest;
        firstName.clear();
        return;
    }
    surname = core::TrimBlanks(rest.substr(0, cut));
    firstName = core::TrimBlanks(rest.substr(cut + 1));
}

void GetRecipientPersonName(std::string& surname, std::string& firstName) {
    const auto& h = documents::CurrentDocumentHeader.REC;
    std::string text = h.DestFattNom1;
    if (h.DestFattNom1.find(':') == std::string::npos &&
        (h.DestFattNom2.find(':') != std::string::npos ||
         (!core::IsBlank(h.DestFattNom1) && !core::IsBlank(h.DestFattNom2))))
        text = h.DestFattNom2;
    SplitPersonName(text, surname, firstName);
}

void FillRecipientFromArchive(EInvoiceFormData& form) {
    const bool sales = documents::IsSalesDocType();
    if (sales) {
        form.Ed_ProgrFile1 = documents::BuildXmlFileProgressive(0);
        form.Ed_NumInvio1 = documents::BuildXmlTransmissionProgressive(core::SellerVatNumber);
    } else {
        form.Ed_ProgrFile1.clear();
        form.Ed_NumInvio1.clear();
    }
    archives::RecArchivio* archive = sales ? archives::ClientsArchive : archives::SuppliersArchive;
    archives::ELEM* element = nullptr;
    if (archive)
        for (archives::ELEM* e = archive->PE; e; e = e->Psucc)
            if (e->CodiceInt == documents::CurrentRecipientCode) {
                element = e;
                break;
            }
    RecipientNotFound = element == nullptr;
    std::string record;
    if (element) archives::GetElementRecordText(element, record);
    auto predefined = [&](int p, const std::string& fallback) {
        if (!archive || !element || !archives::HasPredefinedField(*archive, p)) return fallback;
        std::string text;
        archives::GetPredefinedFieldText(*archive, record, p, text);
        return core::TrimBlanks(text);
    };
    if (archive && element && archives::HasPredefinedField(*archive, 49))
        form.CheckBox_Fis6 = core::IsYesText(predefined(49, ""));
    if (!sales)
        form.RadioButton_UPA6 = false;
    else if (archive && element && archives::HasPredefinedField(*archive, 57))
        form.RadioButton_UPA6 = IsEnteText(predefined(57, ""));
    form.RadioButton_Prv6 = !form.RadioButton_UPA6;
    form.Ed_IT6 = core::ResolveCountryCode(predefined(50, form.Ed_IT6));
    form.Ed_PecCl1 = predefined(58, form.Ed_PecCl1);
    form.Ed_TitOnor6 = predefined(51, form.Ed_TitOnor6);
    form.Ed_NumEori6 = predefined(52, form.Ed_NumEori6);
    form.Ed_CodUf1 = predefined(53, form.Ed_CodUf1);
    form.Ed_Rif_126 = core::SellerAdministrationReference;
}

}  // namespace einvoice
