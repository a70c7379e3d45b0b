#include "einvoice/edited_einvoice.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/paths.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/fatturapa_builder.h"
#include "einvoice/file_name.h"
#include "einvoice/outside_xml.h"
#include "einvoice/set_aside.h"
#include "einvoice/xml_schema.h"
#include "einvoice/xml_text_writer.h"
#include "platform/whole_file.h"

namespace einvoice {

namespace {

// The blocks the build labels, by the element that opens them: a root part gives its whole label, any other
// element the label of its parent block followed by its own place (the FatturaPA numbering), and only where
// its parent is a labelled block (of the given name, when one is given).
struct BlockRule {
    const char* element;
    const char* parent;  // nullptr: any labelled parent
    const char* label;
};
constexpr BlockRule kBlockRules[] = {
    {"FatturaElettronicaHeader", "FatturaElettronica", "1"},
    {"FatturaElettronicaBody", "FatturaElettronica", "2"},
    {"DatiTrasmissione", "FatturaElettronicaHeader", ".1"},
    {"IdTrasmittente", "DatiTrasmissione", ".1"},
    {"ContattiTrasmittente", "DatiTrasmissione", ".5"},
    {"CedentePrestatore", "FatturaElettronicaHeader", ".2"},
    {"RappresentanteFiscale", "FatturaElettronicaHeader", ".3"},
    {"CessionarioCommittente", "FatturaElettronicaHeader", ".4"},
    {"TerzoIntermediarioOSoggettoEmittente", "FatturaElettronicaHeader", ".5"},
    {"DatiAnagrafici", nullptr, ".1"},
    {"IdFiscaleIVA", nullptr, ".1"},
    {"Anagrafica", nullptr, ".3"},
    {"Sede", nullptr, ".2"},
    {"StabileOrganizzazione", nullptr, ".3"},
    {"IscrizioneREA", "CedentePrestatore", ".4"},
    {"Contatti", "CedentePrestatore", ".5"},
    {"RappresentanteFiscale", "CessionarioCommittente", ".4"},
    {"DatiGenerali", "FatturaElettronicaBody", ".1"},
    {"DatiGeneraliDocumento", "DatiGenerali", ".1"},
    {"DatiRitenuta", "DatiGeneraliDocumento", ".5"},
    {"DatiBollo", "DatiGeneraliDocumento", ".6"},
    {"DatiCassaPrevidenziale", "DatiGeneraliDocumento", ".7"},
    {"ScontoMaggiorazione", "DatiGeneraliDocumento", ".8"},
    {"DatiOrdineAcquisto", "DatiGenerali", ".2"},
    {"DatiContratto", "DatiGenerali", ".3"},
    {"DatiConvenzione", "DatiGenerali", ".4"},
    {"DatiRicezione", "DatiGenerali", ".5"},
    {"DatiFattureCollegate", "DatiGenerali", ".6"},
    {"DatiSAL", "DatiGenerali", ".7"},
    {"DatiDDT", "DatiGenerali", ".8"},
    {"DatiTrasporto", "DatiGenerali", ".9"},
    {"DatiAnagraficiVettore", "DatiTrasporto", ".1"},
    {"IndirizzoResa", "DatiTrasporto", ".12"},
    {"FatturaPrincipale", "DatiGenerali", ".10"},
    {"DatiBeniServizi", "FatturaElettronicaBody", ".2"},
    {"DettaglioLinee", "DatiBeniServizi", ".1"},
    {"CodiceArticolo", "DettaglioLinee", ".3"},
    {"DatiRiepilogo", "DatiBeniServizi", ".2"},
    {"DatiVeicoli", "FatturaElettronicaBody", ".3"},
    {"DatiPagamento", "FatturaElettronicaBody", ".4"},
    {"DettaglioPagamento", "DatiPagamento", ".2"},
    {"Allegati", "FatturaElettronicaBody", ".5"},
};

bool NameIs(const xmlNode* n, const char* name) {
    return n && std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
}

// The label of `element` whose parent element is `parent` labelled `parentLabel` (empty: not a block).
std::string BlockLabelOf(const xmlNode* element, const xmlNode* parent, const std::string& parentLabel) {
    for (const BlockRule& r : kBlockRules) {
        if (!NameIs(element, r.element)) continue;
        if (r.label[0] != '.') {
            if (NameIs(parent, r.parent)) return r.label;
            continue;
        }
        if (!parentLabel.empty() && (!r.parent || NameIs(parent, r.parent))) return parentLabel + r.label;
    }
    return {};
}

const xmlNode* NextElement(const xmlNode* n) {
    while (n && n->type != XML_ELEMENT_NODE) n = n->next;
    return n;
}

}  // namespace

TextBlocks::TextBlocks(std::string_view text) {
    XmlProblem problem;
    const XmlDocPtr doc = ParseXmlSafely(text, true, &problem);
    const xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!root) return;
    // Walked without recursion: each open element with the label it gave (its own, or the one around it).
    struct Open {
        const xmlNode* node;
        std::string label;  // the label its lines take
        bool own;           // whether it opened a block of its own
    };
    std::vector<Open> path{{root, std::string(), false}};
    const xmlNode* next = NextElement(root->children);
    while (!path.empty()) {
        if (!next) {
            // The innermost open element is done: its parent goes on with its next element.
            next = NextElement(path.back().node->next);
            path.pop_back();
            continue;
        }
        std::string label = BlockLabelOf(next, path.back().node, path.back().own ? path.back().label : std::string());
        const bool own = !label.empty();
        if (!own) label = path.back().label;
        // A line takes the label of the element that starts on it: where a block closed, the next element
        // takes the label of the block around it again.
        if (m_starts.empty() ? !label.empty() : m_starts.back().second != label)
            m_starts.emplace_back(xmlGetLineNo(next), label);
        path.push_back({next, std::move(label), own});
        next = NextElement(next->children);
    }
}

std::string TextBlocks::OfLine(int line) const {
    // The last block started on or before the line.
    auto it = std::upper_bound(m_starts.begin(), m_starts.end(), long(line),
                               [](long l, const std::pair<long, std::string>& s) { return l < s.first; });
    return it == m_starts.begin() ? std::string() : std::prev(it)->second;
}

std::vector<std::string> EditedEInvoiceProblems(std::string_view text) {
    const EInvoiceBuildTimes times = LastEInvoiceBuildTimes;
    // The build's own list, count and text stay the ones its window and its save read.
    const XmlWriterStateKeeper keep;
    const TextBlocks blocks(text);
    CheckWrittenEInvoice(text, false, [&](int line) { return blocks.OfLine(line); });
    LastEInvoiceBuildTimes = times;
    return XmlErrorLines;
}

platform::FileResult KeepRefusedEdit(const std::string& path, std::string_view text, std::string& keptAt) {
    keptAt.clear();
    if (platform::FileResult made = EnsureRefusedFolder(); !made) return made;
    // Written whole beside its place first, then given the first free name: a name taken meanwhile (another
    // workstation) is never replaced.
    const std::string part = core::BuildPath(RefusedEInvoiceFolder(), core::GetFileNameOfPath(path) +
                                                                          kRefusedEditSuffix + "-" +
                                                                          std::to_string(getpid()) + ".tmp");
    if (platform::FileResult saved = platform::SaveWholeFile(part, text); !saved) return saved;
    for (;;) {
        const std::string target = FreeRefusedName(path, kRefusedEditSuffix);
        platform::FileResult moved = target.empty()
                                         ? platform::FileResult::Failure(platform::FileStep::Rename, part, EEXIST)
                                         : platform::RenameToFreeName(part, target);
        if (moved) {
            keptAt = target;
            return platform::SyncFolder(RefusedEInvoiceFolder());
        }
        if (moved.Error() != EEXIST || target.empty()) {
            (void)RemoveFileSynced(part);
            return moved;
        }
    }
}

}  // namespace einvoice
