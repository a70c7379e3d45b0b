#pragma once
// "Note": the window where an element's full notes are written, and the warning form that shows
// the part of a note after its marker when the element is chosen.
#include <functional>
#include <string>

#include "archives/archive_model.h"
#include "core/ui/window_base.h"

class QLabel;
class QPushButton;
class QTextEdit;

namespace archives {

class TFormArNote : public core::WindowDialog {
    Q_OBJECT
public:
    explicit TFormArNote(QWidget* parent = nullptr);
    QTextEdit* RichEdit1;
    QLabel* Label_Avviso1;
    QLabel* Label_Avviso2;
    QPushButton* BitBtn1;      // "&OK"
    QPushButton* BitBtn2;      // "Annulla" ("Chiudi" in warning form)
    QPushButton* BitBtn3;      // "Copia in"
    QPushButton* BitBtn4;      // "Incolla da"
    QPushButton* BitBtn5;      // "Stampa"
    QPushButton* SpeedButton2; // default phrases
    QPushButton* Button_Ingr;  // "Zoom +"
    QPushButton* Button_Ridc;  // "Zoom -"

    std::vector<std::string> Lines() const;
    // The note's lines as its record holds them (core::TypedLinesOf): letters written as their Latin letters
    // are told; a character with no Latin form is refused, naming the field, and false keeps the text as
    // typed.
    bool TypedLines(std::vector<std::string>& lines) const;
    void SetLines(const std::vector<std::string>& lines);
    int zoom = 100;

private:
    void ApplyZoom();
};

// Opens the notes of the element (or, with warningOnly, warns with the text after the marker as
// the archive's options say). readOnly opens the notes without "&OK" (viewing an element).
// result starts as noteText and becomes the new summary after "&OK".
void ShowRecordNotes(const std::string& title, const std::string& noteText, RecArchivio& archive, int code,
                     bool warningOnly, std::string& result, bool readOnly = false);

using ArNoteTestDriver = std::function<int(TFormArNote& window)>;
void SetArNoteTestDriver(ArNoteTestDriver driver);

}  // namespace archives
