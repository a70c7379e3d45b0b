#include "einvoice/file_name.h"

#include "core/company_data.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/text_lists.h"
#include "documents/current_document.h"
#include "documents/line_helpers.h"
#include "documents/numbering.h"
#include "documents/type_parameters.h"

namespace einvoice {

std::string TextOrDefault(const std::string& text, const std::string& defaultText) {
    return core::IsBlank(text) ? defaultText : text;
}

std::string BuildEInvoiceFileName(const EInvoiceFormData& form) {
    const std::string country = core::ResolveCountryCode(core::TransmitterCountry);
    const std::string code = TextOrDefault(core::TransmitterTaxId, "00000000000");
    const std::string progressive = core::IsBlank(form.Ed_ProgrFile1)
                                        ? documents::BuildXmlFileProgressive(form.SpinEdit_Inv)
                                        : form.Ed_ProgrFile1;
    const std::string name = core::SafeNameChars(country + code + "_" + progressive);
    return core::BuildPath(core::EInvoiceFolder, name + ".xml");
}

std::string RefusedEInvoiceFolder() { return core::JoinSubfolder(core::EInvoiceFolder, "Scartati"); }

std::string RefusedEInvoiceFileName(const EInvoiceFormData& form) {
    return core::BuildPath(RefusedEInvoiceFolder(), core::FileBaseName(BuildEInvoiceFileName(form)) + "_scartato.xml");
}

std::string AttachmentCopyName(const EInvoiceFormData& form, const std::string& path) {
    return core::FileBaseName(BuildEInvoiceFileName(form)) + "_" + core::GetFileNameOfPath(path);
}

std::string BuildDocumentTag() {
    const auto& h = documents::CurrentDocumentHeader.REC;
    std::string tag = "Fat_" + h.ALFN_FATT2 + "_" + core::TwoDigits(h.DAA);
    for (char& c : tag)
        if (c == '/') c = '_';
    return core::SafeNameChars(tag);
}

namespace {
bool IsAsciiAlnum(const std::string& text) {
    for (char c : text) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!ok) return false;
    }
    return true;
}
}  // namespace

std::string CheckFileProgressive(const std::string& progressive) {
    if (progressive.empty()) return "Manca il \"Progressivo File\"";
    if (!IsAsciiAlnum(progressive))
        return "Il \"Progressivo File\" pu\xF2 contenere solo lettere e numeri (" + progressive + ")";
    // The interchange system accepts at most five characters after the "_" of the file name.
    if (progressive.size() > 5)
        return "Il \"Progressivo File\" pu\xF2 contenere al massimo 5 caratteri (" + progressive + ")";
    return "";
}

void NormalizeFileProgressive(EInvoiceFormData& form) {
    form.Ed_ProgrFile1 = core::RemoveSpaces(form.Ed_ProgrFile1);
    if (form.Ed_ProgrFile1.empty()) form.Ed_ProgrFile1 = documents::BuildXmlFileProgressive(form.SpinEdit_Inv);
}

bool RegisterEInvoiceFileName(EInvoiceFormData& form) {
    NormalizeFileProgressive(form);
    const std::string problem = CheckFileProgressive(form.Ed_ProgrFile1);
    if (!problem.empty()) {
        core::ShowErrorT(problem);
        return false;
    }
    const std::string name = core::FileBaseName(BuildEInvoiceFileName(form));
    return documents::RegisterXmlFileName(name, documents::CurrentDocumentYear,
                                          documents::CurrentDocumentHeader.REC.NUM_FATT,
                                          documents::GetCurrentSeries());
}

}  // namespace einvoice
