/*
 * Builds the document deletion dialog for one document type and runs the deletion the user picks:
 * one number, a range of numbers, or every document of a year and series. The form works through
 * shared state in documents. The constructor sets CurrentDocumentType and loads its parameters,
 * and the series and year controls write the current series and CurrentDocumentYear before each
 * lookup. RefreshDocumentNumbers proposes the last number and counts the year's documents for the
 * "TUTTI" label. ShowSingleDocumentLabel loads the chosen document's header to show its name and
 * enables "Cancella" only for a document it can name. RunDocumentMaintenance checks module access
 * and saves the document context before the dialog, then restores it afterwards.
 */
#include "admin/ui/tform_cancdc.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

#include "admin/document_deletion.h"
#include "admin/ui/admin_entries.h"
#include "core/number_text.h"
#include "core/program_values.h"
#include "core/ui/help_window.h"
#include "core/ui/radio_group.h"
#include "core/ui/series_lists.h"
#include "core/ui/window_kit.h"
#include "core/users.h"
#include "documents/current_document.h"
#include "documents/document_list.h"
#include "documents/document_store.h"
#include "documents/numbering.h"
#include "documents/type_parameters.h"
#include "platform/cp1252.h"

namespace admin {

namespace {

// When set, RunDocumentMaintenance hands the window to this callable instead of calling exec.
CancDcTestDriver g_cancdcDriver;

using platform::Q;

// These are the positions of the three RadioGroupScelta items, in the order SetItems lists them.
enum Choice { Single = 0, Range = 1, All = 2 };

// Types 1 and 5 share "Fatture", and 2 and 6 share "Documenti di Trasporto"; 3 and 4 take their
// names from core, and any other type reads "Ordini".
std::string KindPlural(int type) {
    switch (type) {
    case 1:
    case 5: return "Fatture";
    case 2:
    case 6: return "Documenti di Trasporto";
    case 3: return core::GetOrderKindPluralName();
    case 4: return core::GetQuoteKindPluralName();
    default: return "Ordini";
    }
}

// The documents of the current year and series; -1 when the archive could not be read (the user gave up
// waiting for it).
int StoredDocumentCount() {
    // The year filter uses the current document year as both bounds. The list is freed whether or
    // not collection succeeded, and count stays -1 on failure.
    documents::DocumentListEntry* list = nullptr;
    const int32_t year = documents::CurrentDocumentYear;
    int count = -1;
    if (documents::CollectDocuments(list, 1, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(),
                                    std::numeric_limits<int32_t>::max(), 0, 0, 0, year, year, false, true, "")) {
        count = 0;
        for (const documents::DocumentListEntry* e = list; e; e = e->Next) ++count;
    }
    documents::FreeDocumentList(list);
    return count;
}

}  // namespace

void SetCancDcTestDriver(CancDcTestDriver driver) { g_cancdcDriver = std::move(driver); }

// Static so the constructor can pass the topic to the base class before m_type is set. Types 1 to
// 4 map to sales topics, 5 and 6 to purchase topics, and any other type to the supplier order
// topic.
std::string TFormCancDc::HelpTopicOf(int documentType) {
    switch (documentType) {
    case 1: return "vendite\\cancella_fatture.html";
    case 2: return "vendite\\cancella_ddt.html";
    case 3: return "vendite\\cancella_ordine.html";
    case 4: return "vendite\\cancella_preventivo.html";
    case 5: return "acquisti\\cancella_fat_ac.html";
    case 6: return "acquisti\\cancella_ddt_ac.html";
    default: return "acquisti\\cancella_ordine_forn.html";
    }
}

TFormCancDc::TFormCancDc(int documentType, QWidget* parent)
    : AdminDialog("FormCancDc", HelpTopicOf(documentType), parent), m_type(documentType) {
    setObjectName("TFormCancDc");
    setWindowTitle("Cancella Documenti");
    auto* main = new QVBoxLayout(this);
    LabelTitolo = core::MakeLabel(this, "LabelTitolo", "Cancella " + KindPlural(documentType));
    LabelTitolo->setStyleSheet("color: red; font-weight: bold");
    main->addWidget(LabelTitolo);
    auto* body = new QHBoxLayout;
    RadioGroupSerie = new core::RadioGroup(" Bollettario ", this);
    RadioGroupSerie->setObjectName("RadioGroupSerie");
    body->addWidget(RadioGroupSerie);
    auto* grid = new QGridLayout;
    LabelAnno = new QLabel("relativi all'anno:", this);
    SpinEditAnno = new QSpinBox(this);
    SpinEditAnno->setObjectName("SpinEditAnno");
    SpinEditAnno->setRange(1, 99999999);
    grid->addWidget(LabelAnno, 0, 0);
    grid->addWidget(SpinEditAnno, 0, 1);
    RadioGroupScelta = new core::RadioGroup(QString(), this);
    RadioGroupScelta->setObjectName("RadioGroupScelta");
    RadioGroupScelta->SetItems({"un solo documento", Q("pi\xF9 documenti"), "TUTTI   i  documenti"});
    grid->addWidget(RadioGroupScelta, 1, 0, 1, 2);
    SpinEditNumero = new QSpinBox(this);
    SpinEditNumero->setObjectName("SpinEditNumero");
    SpinEditNumero->setRange(0, 99999999);
    LabelDocumento = core::MakeLabel(this, "LabelDocumento");
    grid->addWidget(SpinEditNumero, 2, 0);
    grid->addWidget(LabelDocumento, 2, 1);
    LabelDal = new QLabel("dal N.", this);
    SpinEditDal = new QSpinBox(this);
    SpinEditDal->setObjectName("SpinEditDal");
    LabelAl = new QLabel("al N.", this);
    SpinEditAl = new QSpinBox(this);
    SpinEditAl->setObjectName("SpinEditAl");
    for (QSpinBox* s : {SpinEditDal, SpinEditAl}) s->setRange(0, 99999999);
    grid->addWidget(LabelDal, 3, 0);
    grid->addWidget(SpinEditDal, 3, 1);
    grid->addWidget(LabelAl, 4, 0);
    grid->addWidget(SpinEditAl, 4, 1);
    body->addLayout(grid, 1);
    main->addLayout(body);
    auto* buttons = new QHBoxLayout;
    BitBtnHelp = core::MakeButton(this, "BitBtnHelp", "Guida");
    BitBtnCancella = core::MakeButton(this, "BitBtnCancella", "Cancella");
    BitBtnAnnulla = core::MakeButton(this, "BitBtnAnnulla", "Annulla");
    buttons->addWidget(BitBtnHelp);
    buttons->addStretch(1);
    buttons->addWidget(BitBtnCancella);
    buttons->addWidget(BitBtnAnnulla);
    main->addLayout(buttons);
    resize(520, 300);

    // The type must be set and its parameters loaded before SetUpDeletionForm, which fills the
    // series and proposes numbers for this type.
    documents::CurrentDocumentType = documentType;
    documents::LoadCurrentDocParams();
    // This runs before any handler below is connected and while m_ready is false, so the label
    // stays empty here until the final UpdateDeletionRangeControls.
    SetUpDeletionForm();
    RadioGroupSerie->onChanged = [this](int) {
        if (m_ready) RefreshDocumentNumbers();
    };
    // The shared year is written before the refresh, because StoredDocumentCount reads
    // CurrentDocumentYear.
    connect(SpinEditAnno, &QSpinBox::valueChanged, this, [this] {
        if (!m_ready) return;
        documents::CurrentDocumentYear = SpinEditAnno->value();
        RefreshDocumentNumbers();
    });
    // This handler needs no m_ready check because ShowSingleDocumentLabel checks it itself.
    RadioGroupScelta->onChanged = [this](int) { UpdateDeletionRangeControls(); };
    connect(SpinEditNumero, &QSpinBox::valueChanged, this, [this] { ShowSingleDocumentLabel(); });
    connect(BitBtnCancella, &QPushButton::clicked, this, &TFormCancDc::RunDeletion);
    connect(BitBtnAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtnHelp, &QPushButton::clicked, this, [this] { core::ShowContextHelp(HelpTopicOf(m_type)); });
    // Setting m_ready only now means the final call below is the first to load a document header.
    m_ready = true;
    UpdateDeletionRangeControls();
}

void TFormCancDc::SetUpDeletionForm() {
    core::FillSeriesRadioGroup(RadioGroupSerie, 192, true);
    RadioGroupSerie->SetItemIndex(documents::GetDefaultSeries());
    // The series choice is hidden when there is only one series, but its default index is still
    // what every lookup uses.
    RadioGroupSerie->setVisible(!documents::HasSingleSeries());
    RadioGroupScelta->SetItemIndex(Single);
    SpinEditAnno->setValue(std::clamp(documents::CurrentDocumentYear, 1, 99999999));
    RefreshDocumentNumbers();
}

// An unselected series is treated as series 0. The proposed number is clamped to 1 through
// 99999999, so a proposal of 0 shows as 1 in all three fields.
void TFormCancDc::RefreshDocumentNumbers() {
    documents::SetCurrentSeries(std::max(RadioGroupSerie->ItemIndex(), 0));
    documents::NextDocumentId();
    m_last = std::clamp(documents::GetProposedDocumentId(documents::CurrentDocumentNumber, true), 1, 99999999);
    // Saving the old flag and putting it back keeps it false during construction instead of
    // forcing it true.
    const bool ready = m_ready;
    m_ready = false;  // the three fields change together; the label follows once
    SpinEditDal->setValue(m_last);
    SpinEditAl->setValue(m_last);
    SpinEditNumero->setValue(m_last);
    m_ready = ready;
    // How many documents the year holds, which is what "TUTTI" deletes (the last number may stand above
    // numbers already deleted).
    if (QRadioButton* all = RadioGroupScelta->Button(All)) {
        const int count = StoredDocumentCount();
        all->setText(Q("TUTTI   i  documenti" + (count < 0 ? std::string() : " (" + std::to_string(count) + ")")));
    }
    UpdateDeletionRangeControls();
}

// Only with m_ready set, the single choice selected and a number above 0 does it write year,
// series and number to the shared state and load that header. The document's name becomes the
// label, prefixed by its number text when NUM_FATT and NumDoc differ.
void TFormCancDc::ShowSingleDocumentLabel() {
    std::string label;
    if (m_ready && RadioGroupScelta->ItemIndex() == Single && SpinEditNumero->value() > 0) {
        documents::CurrentDocumentYear = SpinEditAnno->value();
        documents::SetCurrentSeries(std::max(RadioGroupSerie->ItemIndex(), 0));
        documents::CurrentDocumentNumber = SpinEditNumero->value();
        documents::LoadDocumentHeader();
        const documents::Rec_TestFatt2v& h = documents::CurrentDocumentHeader.REC;
        // Documents that are not live, or whose key state is 'A', get no label, which leaves
        // "Cancella" disabled in single mode.
        if (documents::IsLiveDocument() && documents::CurrentDocumentKey.Stato != 'A') {
            label = h.DestFattNom1;
            if (h.NUM_FATT != h.NumDoc) label = "N." + documents::GetDocumentNumberText() + " - " + label;
            if (label.empty()) label = " ";  // a live document without a name can still be deleted
        }
    }
    LabelDocumento->setText(Q(label));
    // Range and whole-year deletions are always enabled; a single deletion needs a document that
    // was named above.
    BitBtnCancella->setEnabled(!label.empty() || RadioGroupScelta->ItemIndex() != Single);
}

void TFormCancDc::UpdateDeletionRangeControls() {
    const int chosen = RadioGroupScelta->ItemIndex();
    // The single item's wording changes with the selection; the null check covers a group without
    // that button.
    if (RadioGroupScelta->Button(Single))
        RadioGroupScelta->Button(Single)->setText(chosen == Single ? "solo il documento N." : "un solo documento");
    SpinEditNumero->setVisible(chosen == Single);
    LabelDocumento->setVisible(chosen == Single);
    for (QWidget* w : std::initializer_list<QWidget*>{LabelDal, SpinEditDal, LabelAl, SpinEditAl})
        w->setVisible(chosen == Range);
    ShowSingleDocumentLabel();
}

// Writes year and series to the shared state first, because the deletion helpers work on the
// current document settings. A single document is deleted as a range from N to N, and the window
// is accepted whatever the outcome.
void TFormCancDc::RunDeletion() {
    documents::CurrentDocumentYear = SpinEditAnno->value();
    documents::SetCurrentSeries(std::max(RadioGroupSerie->ItemIndex(), 0));
    switch (RadioGroupScelta->ItemIndex()) {
    case Range: DeleteDocumentRange(SpinEditDal->value(), SpinEditAl->value()); break;
    case All: DeleteWholeYear(); break;
    default: DeleteDocumentRange(SpinEditNumero->value(), SpinEditNumero->value()); break;
    }
    accept();
}

void RunDocumentMaintenance(int type, int mode) {
    (void)mode;  // 0, deletion, is the only mode
    // The year comes from StartYear when that is positive, otherwise the current year is kept;
    // this happens before the context is saved.
    documents::CurrentDocumentYear = documents::StartYear > 0 ? documents::StartYear : documents::CurrentDocumentYear;
    documents::DocumentContext context;
    documents::SaveDocumentContext(context);
    // The dialog opens only when the module access check passes; the saved context is restored in
    // either case.
    if (core::CheckModuleAccess(core::GetDocumentTypeAccessModule(type), true, true)) {
        TFormCancDc window(type);
        if (g_cancdcDriver)
            g_cancdcDriver(window);
        else
            window.exec();
    }
    documents::RestoreDocumentContext(context);
}

}  // namespace admin
