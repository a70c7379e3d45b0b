/*
 * Computes the fiscal code from surname, name, birth date, sex and birthplace. The constructor
 * splits the full name and fills the fields in upper case. "Calcola" looks the place up by
 * cadastral code and passes MunicipalityCode to ComputeFiscalCode, or an empty code when the place
 * is not found. The result is shown in StaticText1. "Riporta" appears only when the last
 * calculation found the place and the caller allowed returning a code. OpenFiscalCodeCalculator
 * returns the shown code when the window is accepted, and defaultCode otherwise.
 */
#include "archives/ui/tform_codfis.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <limits>

#include "archives/fiscal_code.h"
#include "archives/municipalities.h"
#include "archives/ui/tform_aggcap.h"
#include "core/text_lists.h"
#include "core/ui/window_kit.h"
#include "platform/cp1252.h"

namespace archives {
namespace {
// When set, this driver runs instead of exec(), and its return value stands for the user's answer.
CodFisTestDriver g_codfisDriver;

}  // namespace

void SetCodFisTestDriver(CodFisTestDriver driver) { g_codfisDriver = std::move(driver); }

TFormCodFis::TFormCodFis(const std::string& fullName, const std::string& birthPlace, bool allowReturn, QWidget* parent)
    : core::WindowDialog(parent, core::WindowFrame().NoColours().HelpPage("anagrafica\\codice_fiscale.html")),
      m_allowReturn(allowReturn) {
    setObjectName("TFormCodFis");
    setWindowTitle("Calcolo Codice Fiscale");
    Edit1 = core::MakeUpperEdit(this, "Edit1");
    Edit2 = core::MakeUpperEdit(this, "Edit2");
    Edit3 = core::MakeUpperEdit(this, "Edit3");
    // Day and month are bounded separately, and no combined date check is made here. The year may
    // be anything from 0 upward, starting at 1960.
    SpinEdit1 = core::MakeSpin(this, "SpinEdit1", 1, 31);
    SpinEdit1->setValue(1);
    SpinEdit2 = core::MakeSpin(this, "SpinEdit2", 1, 12);
    SpinEdit2->setValue(1);
    SpinEdit3 = core::MakeSpin(this, "SpinEdit3", 0, std::numeric_limits<int>::max());
    SpinEdit3->setValue(1960);
    RadioGroup1 = core::MakeGroup(this, "RadioGroup1", " Sesso ");
    RadioMale = new QRadioButton("Maschile", RadioGroup1);
    RadioMale->setObjectName("RadioMale");
    RadioFemale = new QRadioButton("Femminile", RadioGroup1);
    RadioFemale->setObjectName("RadioFemale");
    RadioMale->setChecked(true);
    auto* sexLayout = new QHBoxLayout(RadioGroup1);
    sexLayout->addWidget(RadioMale);
    sexLayout->addWidget(RadioFemale);
    StaticText1 = core::MakeLabel(this, "StaticText1", "-");
    StaticText1->setAlignment(Qt::AlignCenter);
    // The code is selectable, so it can be copied from the label.
    StaticText1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    BitBtn1 = core::MakeButton(this, "BitBtn1", "Calcola");
    Button1 = core::MakeButton(this, "Button1", "Sfoglia ...");
    BitBtn3 = core::MakeButton(this, "BitBtn3", "Riporta");
    // Stays hidden until a calculation finds the birthplace.
    BitBtn3->setVisible(false);
    BitBtn2 = core::MakeButton(this, "BitBtn2", "Chiudi");

    auto* form = new QGridLayout;
    form->addWidget(core::MakeLabel(this, "", "Cognome"), 0, 0);
    form->addWidget(Edit1, 0, 1, 1, 6);
    form->addWidget(core::MakeLabel(this, "", "Nome"), 1, 0);
    form->addWidget(Edit2, 1, 1, 1, 6);
    form->addWidget(core::MakeLabel(this, "", "Data di nascita:  giorno"), 2, 0);
    form->addWidget(SpinEdit1, 2, 1);
    form->addWidget(core::MakeLabel(this, "", "mese"), 2, 2);
    form->addWidget(SpinEdit2, 2, 3);
    form->addWidget(core::MakeLabel(this, "", "anno"), 2, 4);
    form->addWidget(SpinEdit3, 2, 5);
    form->addWidget(core::MakeLabel(this, "", "Luogo di nascita"), 3, 0);
    form->addWidget(Edit3, 3, 1, 1, 5);
    form->addWidget(Button1, 3, 6);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn3);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(RadioGroup1);
    layout->addWidget(StaticText1);
    layout->addLayout(buttons);

    std::string surname, name;
    SplitFullName(fullName, surname, name);
    Edit1->setText(platform::ToQt(surname).toUpper());
    Edit2->setText(platform::ToQt(name).toUpper());
    Edit3->setText(platform::ToQt(birthPlace).toUpper());

    connect(BitBtn1, &QPushButton::clicked, this, &TFormCodFis::CalcolaClick);
    connect(Button1, &QPushButton::clicked, this, &TFormCodFis::SfogliaClick);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

std::string TFormCodFis::ShownCode() const { return platform::FromQt(StaticText1->text()); }

void TFormCodFis::CalcolaClick() {
    const std::string place = platform::FromQt(Edit3->text());
    // Searches the place by cadastral code; the list opens only when the place is not found.
    const bool found = LookUpMunicipality(place, false, false);
    // This is checked again at every calculation, so an unknown place hides "Riporta" again.
    BitBtn3->setVisible(found && m_allowReturn);
    std::string code;
    ComputeFiscalCode(platform::FromQt(Edit1->text()), platform::FromQt(Edit2->text()),
                      found ? MunicipalityCode : std::string(), SpinEdit1->value(), SpinEdit2->value(),
                      SpinEdit3->value(), RadioFemale->isChecked(), code);
    StaticText1->setText(platform::ToQt(code));
}

void TFormCodFis::SfogliaClick() {
    std::string place = core::TrimBlanks(platform::FromQt(Edit3->text()));
    // A blank name would open no window, so "MA" is searched instead and the list opens.
    if (place.empty()) place = "MA";
    // Only a town that was found or picked replaces the field. The code is not recomputed until
    // "Calcola" is pressed.
    if (LookUpMunicipality(place, false, true)) Edit3->setText(platform::ToQt(MunicipalityName));
}

void OpenFiscalCodeCalculator(const std::string& fullName, const std::string& birthPlace,
                              const std::string& defaultCode, bool allowReturn, std::string& result) {
    TFormCodFis window(fullName, birthPlace, allowReturn);
    const int answer = g_codfisDriver ? g_codfisDriver(window) : window.exec();
    // In the window only "Riporta" accepts; "Chiudi" or closing the window returns defaultCode.
    result = (answer == QDialog::Accepted) ? window.ShownCode() : defaultCode;
}

}  // namespace archives
