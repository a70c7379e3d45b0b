/*
 * Runs the "Numero Documento" dialog, where the user picks the year, series and progressive number
 * of a document to create or open. While the user browses, every change of number, year or series
 * writes the shown choice into the current-document globals (Apply). Refresh then loads the header
 * at that key to tell whether a document is there, which switches the main button between
 * "Inserisci" and "Modifica". A change of year or series asks for the next number and resets the
 * proposal that refused numbers fall back to. On confirm, FinishClose reruns the number checks and
 * keeps the repeat-insert state, and ChooseDocumentNumber writes the result. m_events and
 * m_applying keep the spin-box signals from re-entering these steps.
 */
#include "documents/ui/tform_numfat.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "core/last_values.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/slot_file.h"
#include "core/text_lists.h"
#include "core/ui/help_window.h"
#include "core/ui/window_kit.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "documents/document_store.h"
#include "documents/document_types.h"
#include "documents/editing_state.h"
#include "documents/numbering.h"
#include "documents/stored_document.h"
#include "documents/type_parameters.h"
#include "documents/ui/editing_windows.h"
#include "documents/ui/tform_creasc.h"
#include "platform/cp1252.h"

namespace documents {

namespace {
using platform::Q;
}  // namespace

// existing opens a stored document instead of creating one. keepCurrent starts from the current
// number and series instead of asking for the next. offerRepeat allows the "more inserts in
// succession" box. A positive requiredRecipient limits opening to that party's documents. The
// frame's help key clicks the "Guida" button.
TFormNumFat::TFormNumFat(bool existing, bool keepCurrent, bool offerRepeat, const std::string& helpTopic,
                         int requiredRecipient, QWidget* parent)
    : core::WindowDialog(parent, core::WindowFrame().Help([this] { BitBtn4->click(); })),
      m_existing(existing),
      m_offerRepeat(offerRepeat),
      m_requiredRecipient(requiredRecipient) {
    setObjectName("TFormNumFat");
    setWindowTitle("Numero Documento");
    auto* main = new QVBoxLayout(this);

    // 1-2: event handling stays off until the window is filled.
    if (!keepCurrent) NextDocumentId();

    QStringList names;
    for (int i = 0; i < GetSeriesCount(); ++i) names << Q(GetSeriesName(i));
    RadioGroup1 = new RadioGroupBox(" Bollettario ", names, 1, this);
    RadioGroup1->setObjectName("RadioGroup1");
    // The series list is allowed at least 143 pixels of height, or its size hint if that is
    // taller.
    RadioGroup1->setMaximumHeight(std::max(143, RadioGroup1->sizeHint().height()));
    main->addWidget(RadioGroup1);
    Button1_def = core::MakeButton(this, "Button1_def", "Default");
    main->addWidget(Button1_def);

    auto* row = new QHBoxLayout;
    auto* yearLabel = new QLabel("Anno", this);
    SpinEdit2 = core::MakeSpin(this, "SpinEdit2", 1900, 9999);
    auto* numberLabel = new QLabel("N. progressivo", this);
    SpinEdit1 = core::MakeSpin(this, "SpinEdit1", 1, 10000000);
    CheckBox_Mod = core::MakeCheck(this, "CheckBox_Mod", "cambia N.");
    row->addWidget(yearLabel);
    row->addWidget(SpinEdit2);
    row->addWidget(numberLabel);
    row->addWidget(SpinEdit1);
    row->addWidget(CheckBox_Mod);
    main->addLayout(row);
    BitBtn3 = core::MakeButton(this, "BitBtn3", "Aggiorna numero progressivo");
    main->addWidget(BitBtn3);

    Label4 = core::MakeLabel(this, "Label4", "Intestato a:");
    Label3 = core::MakeLabel(this, "Label3");
    main->addWidget(Label4);
    main->addWidget(Label3);
    CheckBox2 = core::MakeCheck(this, "CheckBox2", "Effettuare pi\xF9 inserimenti in successione");
    main->addWidget(CheckBox2);

    auto* buttons = new QHBoxLayout;
    BitBtn1 = core::MakeButton(this, "BitBtn1", "Inserisci");
    // Return, wherever the focus is (the number typed included), chooses the number shown.
    BitBtn1->setDefault(true);
    BitBtn2 = core::MakeButton(this, "BitBtn2", "Annulla");
    BitBtn4 = core::MakeButton(this, "BitBtn4", "Guida");
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn4);
    main->addLayout(buttons);

    // 4.
    CheckBox_Mod->setVisible(!existing);
    // 6.
    SpinEdit1->setValue(GetProposedDocumentId(CurrentDocumentNumber, existing));
    m_proposed = SpinEdit1->value();
    SpinEdit2->setValue(CurrentDocumentYear);
    // 7.
    const bool several = !HasSingleSeries();
    RadioGroup1->setVisible(several);
    Button1_def->setVisible(several);
    int mark = keepCurrent ? GetCurrentSeries() : GetDefaultSeries();
    // In e-invoice mode, a new type-1 document marks the e-invoice series, which is stored
    // one-based. For example, index 3 marks item 2. An index outside the list falls back to item
    // 0.
    if (PaInvoiceMode && core::EInvoiceSeriesIndex > 0 && CurrentDocumentType == 1) mark = core::EInvoiceSeriesIndex - 1;
    if (mark < 0 || mark >= RadioGroup1->Count()) mark = 0;
    RadioGroup1->SetItemIndex(mark);
    // Short, so that the title bar shows it whole beside the program's name in this narrow window.
    setWindowTitle(Q("Anno e numero: " + GetDocumentKindName(CurrentDocumentHeader.REC.TipoDocForn2)));

    // These handlers are connected before m_events is set, so the setValue calls above fired them
    // but they returned at once. They start working only after the window is filled.
    connect(SpinEdit1, qOverload<int>(&QSpinBox::valueChanged), this, [this] { Refresh(); });
    connect(SpinEdit2, qOverload<int>(&QSpinBox::valueChanged), this, [this] { YearOrSeriesChanged(); });
    connect(RadioGroup1, &RadioGroupBox::Changed, this, [this] { YearOrSeriesChanged(); });
    // The number can be typed only when "cambia N." is ticked or an existing document is being
    // opened. The counter-update button shows only with the box ticked.
    connect(CheckBox_Mod, &QCheckBox::toggled, this, [this](bool on) {
        SpinEdit1->setEnabled(on || m_existing);
        BitBtn3->setVisible(on);
    });
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        m_ok = true;
        // Confirming on a number where Refresh found nothing means a new document is inserted
        // there.
        m_insertChosen = !m_found;
        accept();
    });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn4, &QPushButton::clicked, this, [this] { core::ShowContextHelp(m_helpTopic); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { UpdateNumberCounter(); });
    connect(Button1_def, &QPushButton::clicked, this, [this] {
        // The marked series becomes the default for this type's slot and is saved at once.
        const size_t slot = size_t(GetTypeSlot());
        DefaultSeriesByType[slot] = RadioGroup1->ItemIndex();
        core::SaveLastValues();
    });

    // 8.
    m_events = true;
    SpinEdit1->setEnabled(CheckBox_Mod->isChecked() || existing);
    BitBtn3->setVisible(CheckBox_Mod->isChecked());
    // For a new number the proposal is recomputed for the year and series now marked, which may
    // differ from those used by the first NextDocumentId.
    if (!keepCurrent) YearOrSeriesChanged();
    m_helpTopic = helpTopic;
    Refresh();
    // 9.
    if (offerRepeat && !CheckBox2->isHidden() && RepeatInsertMode) CheckBox2->setChecked(true);
    if (RepeatInsertMode) {
        if (RepeatInsertSeries >= 0) RadioGroup1->SetItemIndex(RepeatInsertSeries);
        if (RepeatInsertYear >= 0) SpinEdit2->setValue(RepeatInsertYear);
    }
}

DocumentNumberChoice TFormNumFat::Checked(bool confirm) {
    // It is always called with m_applying set (from Apply or FinishClose), so resetting SpinEdit1
    // here does not re-enter Refresh.
    const int32_t gap = CheckChosenNumber(SpinEdit1->value(), m_proposed, confirm).gap;
    if (gap > 0 && !core::AskYesNo("Attenzione! Nel numero progressivo esiste un salto di " + std::to_string(gap) +
                                   ". Continuo"))
        SpinEdit1->setValue(m_proposed);
    // The number kept after the first question is the one checked for size.
    if (CheckChosenNumber(SpinEdit1->value(), m_proposed, false).tooLarge &&
        !core::AskYesNo("Attenzione! Numero progressivo troppo grande. Continuo"))
        SpinEdit1->setValue(m_proposed);
    // A new invoice at the number of a deleted one whose e-invoice was made: the exchange system may know an
    // invoice of that number already, so the number is never taken without the user's word ("No", the
    // default, takes the next number free of any e-invoice, asked of the archive now).
    if (confirm && !m_existing && !m_found && CurrentDocumentType == 1) {
        // Series -1 (none marked) is looked up as series 0.
        const int series = std::max(RadioGroup1->ItemIndex(), 0);
        const std::string name = DeletedEInvoiceNameOfNumber(SpinEdit2->value(), SpinEdit1->value(), series);
        // The journal of the names given knows the number even when the register no longer does.
        const bool created =
            !name.empty() || WasEInvoiceEverCreatedForNumber(SpinEdit2->value(), SpinEdit1->value(), series);
        if (created &&
            !core::AskYesNoDefaultNo(
                "Attenzione! Il numero " + std::to_string(SpinEdit1->value()) +
                " era di una fattura cancellata la cui fattura elettronica" + (name.empty() ? "" : " (" + name + ")") +
                " era gi\xE0 stata creata: il numero non \xE8 riutilizzabile, perch\xE9 il Sistema di "
                "Interscambio potrebbe aver gi\xE0 ricevuto una fattura con questo numero. Usarlo comunque")) {
            // Refusing a reused e-invoice number takes the next free number as both the new
            // proposal and the shown value.
            m_proposed = NextFreeNumber();
            SpinEdit1->setValue(m_proposed);
        }
    }
    return {SpinEdit2->value(), RadioGroup1->ItemIndex(), SpinEdit1->value()};
}

void TFormNumFat::Apply(bool confirm) {
    // The guard stops nesting: Checked may set SpinEdit1, and its valueChanged handler returns at
    // once while m_applying is true.
    if (m_applying) return;
    m_applying = true;
    WriteDocumentNumberChoice(Checked(confirm));
    m_applying = false;
}

// Only while m_refreshEnabled is true does Refresh apply the shown choice and load the header.
// CurrentDocumentNumber is held across the load so that the shown number stays current. The main
// button is enabled as follows: for a new document, both values must be positive; when opening, a
// document must be found, and when a recipient is required, it must belong to that party. For
// example, with requiredRecipient 42, a document of party 17 leaves the button disabled.
void TFormNumFat::Refresh() {
    if (!m_events || m_applying) return;
    std::string name;
    bool found = false;
    int32_t party = -1;
    if (m_refreshEnabled) {
        Apply(false);
        if (CurrentDocumentNumber > 0) {
            const int kept = CurrentDocumentNumber;
            LoadDocumentHeader();
            CurrentDocumentNumber = kept;
            // A key in use is a document, also one whose header is missing: opened, it is told as damaged.
            // For a new document a key that holds nothing anyone saved is none: its number is free.
            found = CurrentDocumentKey.Stato == 'N' && (IsLiveDocument() || !IsFreeKey(CurrentDocumentKey)) &&
                    (m_existing || !KeyHoldsNothingSaved(CurrentDocumentKey, CurrentDocumentHeader.REC.NOMECLIFATT));
            if (found) {
                name = CurrentDocumentHeader.REC.DestFattNom1;
                party = CurrentDocumentHeader.REC.NOMECLIFATT;
            }
        }
    }
    m_found = found;
    Label3->setText(Q(core::EscapeAmpersand(name)));
    // The "Intestato a:" label shows only for a non-blank name. The repeat box shows only when no
    // name is shown and repeating is offered.
    Label4->setVisible(!core::TrimBlanks(name).empty());
    CheckBox2->setVisible(Label4->isHidden() && m_offerRepeat);
    if (found) {
        BitBtn1->setText("Modifica");
        BitBtn1->setToolTip("Modifica il documento");
    } else {
        BitBtn1->setText("Inserisci");
        BitBtn1->setToolTip("Consente l'inserimento di un nuovo documento");
    }
    bool enabled;
    if (!m_existing) enabled = SpinEdit1->value() > 0 && SpinEdit2->value() > 0;
    else if (m_requiredRecipient > 0) enabled = found && party == m_requiredRecipient;
    else enabled = found;
    BitBtn1->setEnabled(enabled);
}

void TFormNumFat::YearOrSeriesChanged() {
    // Refresh is held off while the choice is applied and the next number is asked for. The spin
    // box is set under m_applying so that its handler skips, and Refresh then runs once with the
    // new proposal in place.
    if (!m_events || m_applying) return;
    m_refreshEnabled = false;
    Apply(false);
    NextDocumentId();
    const int next = GetProposedDocumentId(CurrentDocumentNumber, m_existing);
    m_applying = true;  // the number field's own handler waits for the refresh below
    SpinEdit1->setValue(next);
    m_applying = false;
    m_proposed = next;
    m_refreshEnabled = true;
    Refresh();
}

int TFormNumFat::NextFreeNumber() {
    // The current-document context is saved and restored around the lookup, so the globals keep
    // the number the user is browsing. Only the returned value reflects the shown year and series.
    DocumentContext shown;
    SaveDocumentContext(shown);
    CurrentDocumentYear = SpinEdit2->value();
    if (RadioGroup1->ItemIndex() >= 0) SetCurrentSeries(RadioGroup1->ItemIndex());
    NextDocumentId();
    const int next = GetProposedDocumentId(CurrentDocumentNumber, m_existing);
    RestoreDocumentContext(shown);
    return next;
}

void TFormNumFat::UpdateNumberCounter() {
    // For a new document the counter is written while the current number is one lower, then
    // restored. For example, with 50 shown, the write happens at 49 and the number goes back to
    // 50. For an existing document it is written as shown.
    Apply(true);
    if (!m_existing) --CurrentDocumentNumber;
    WriteDocumentIdCounter();
    if (!m_existing) ++CurrentDocumentNumber;
}

std::optional<DocumentNumberChoice> TFormNumFat::FinishClose() {
    // NewDocumentChosen needs a confirm, no document found at the number, and a new-document
    // session. The choice is returned only on confirm, after the checks run under m_applying.
    // Repeat mode is only ever switched on here. When it is on, its series (-1 stored as 0) and
    // year are kept; otherwise both are reset to -1.
    NewDocumentChosen = m_ok && m_insertChosen && !m_existing;
    std::optional<DocumentNumberChoice> choice;
    if (m_ok) {
        m_applying = true;
        choice = Checked(true);
        m_applying = false;
        if (m_offerRepeat && !CheckBox2->isHidden() && CheckBox2->isChecked()) RepeatInsertMode = true;
    }
    if (RepeatInsertMode) {
        RepeatInsertSeries = std::max(RadioGroup1->ItemIndex(), 0);
        RepeatInsertYear = SpinEdit2->value();
    } else {
        RepeatInsertSeries = RepeatInsertYear = -1;
    }
    return choice;
}

int TFormNumFat::ShownSeries() const { return RadioGroup1->ItemIndex(); }

// Series -1 leaves the current series as it is.
void WriteDocumentNumberChoice(const DocumentNumberChoice& choice) {
    CurrentDocumentNumber = choice.number;
    CurrentDocumentYear = choice.year;
    if (choice.series >= 0) SetCurrentSeries(choice.series);
}

// The window is filled by its constructor, which may wait on the archive; that is why the give-up
// check comes before running it. After a confirm, the choice is written, the parameters of the
// type and series are loaded, and, if enabled, the missing-documents check starts from the number
// before the chosen one.
bool ChooseDocumentNumber(bool existing, bool keepCurrent, bool offerRepeat, const std::string& helpTopic,
                          int requiredRecipient) {
    TFormNumFat window(existing, keepCurrent, offerRepeat, helpTopic, requiredRecipient);
    // The user gave up waiting for the busy archive while the window was being filled: the command ends
    // there, before a window that could show no number.
    if (core::WaitGivenUp()) return false;
    RunEditingWindow(window);
    const std::optional<DocumentNumberChoice> choice = window.FinishClose();
    if (!choice) {
        // A cancelled window still leaves the series it showed current, as the next window expects.
        if (window.ShownSeries() >= 0) SetCurrentSeries(window.ShownSeries());
        return false;
    }
    WriteDocumentNumberChoice(*choice);
    LoadCurrentDocParams();
    if (GapCheckEnabled) CheckMissingDocuments(CurrentDocumentNumber - 1);
    return true;
}

}  // namespace documents
