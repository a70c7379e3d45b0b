#pragma once
// The windows that show documents shipped with the program: the rich-text viewer "Manuale programma"
// (optionally editable), the information window for short documents chosen by kind, and the about box.
#include <QDialog>
#include <QString>
#include <string>
#include "core/ui/window_base.h"

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QTextBrowser;
class QTextDocument;

namespace core {

// Multiplies every font size of the document (zoom); explicit sizes and the default font alike.
void ScaleDocumentFonts(QTextDocument* document, double factor);
// The web address (http, https or www.) that the character at `index` of `text` belongs to; empty when none.
QString WebAddressAt(const QString& text, int index);

// The rich-text viewer.
class TFormVisMan : public WindowDialog {
public:
    explicit TFormVisMan(QWidget* parent = nullptr);

    // Loads the document (false, with the initial text kept, when it cannot be read).
    bool LoadDocument(const std::string& fileName);
    void Configure(bool showPrint, bool showWord, bool editable);
    // "Salva": writes the text back (to the base folder for a document of the program folder).
    bool SaveDocument();
    void ZoomBy(int delta);
    int Zoom() const { return m_zoom; }

    QTextBrowser* RichEdit1;
    QPushButton* BitBtn1;     // "Chiudi"
    QPushButton* BitBtn2;     // "Stampa"
    QPushButton* BitBtn3;     // " Word"
    QPushButton* Button_sav;  // "Salva"
    QPushButton* Button_Ingr; // "Zoom +"
    QPushButton* Button_Ridc; // "Zoom -"

private:
    std::string m_fileName;
    bool m_loaded = false;
    int m_zoom = 100;
};

// The information window.
class TFormVisMes : public WindowDialog {
public:
    explicit TFormVisMes(QWidget* parent = nullptr);

    bool LoadDocument(const std::string& fileName);
    void SetHeading(const std::string& heading, const std::string& subject);
    void ZoomBy(int delta);
    int Zoom() const { return m_zoom; }

    QFrame* Panel1;           // top: heading and subject
    QLabel* Label_Titolo;
    QLabel* Label_Oggetto;
    QTextBrowser* RichEdit1;
    QFrame* Panel2;           // bottom: "Informazioni su:" and the updates link
    QLabel* Label_Info;
    QPushButton* Link_Aggiornamenti;
    QPushButton* BitBtn1;     // "Chiudi"
    QPushButton* BitBtn2;     // "Stampa"
    QPushButton* Button_Ingr;
    QPushButton* Button_Ridc;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int m_zoom = 100;
};

// The about box "Versione".
class TAboutBox : public WindowDialog {
public:
    explicit TAboutBox(QWidget* parent = nullptr);
    void Fill();

    QLabel* ProgramIcon;
    QLabel* ProductName;
    QLabel* Version;
    QLabel* Comments;
    QLabel* Label_Agg;        // "Per aggiornamenti visitate il sito:"
    QPushButton* Link_Sito;
    QPushButton* Link_Email;
    QPushButton* BitBtn_Video;
    QPushButton* BitBtn_Manuale;
    QPushButton* OKButton;    // "Chiudi"
    QCheckBox* CheckBox1;     // show at start

};

void ShowRtfDocument(const std::string& title, const std::string& fileName, bool showPrint, bool showWord,
                     bool editable);
void EnlargeInfoPanelPage();
void ShowInfoDocument(int kind, const std::string& missingMessage, const std::string& heading,
                      const std::string& subject);
void ShowAboutBox();
void OpenVideoCourses();

}  // namespace core
