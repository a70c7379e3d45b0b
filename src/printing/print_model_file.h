#pragma once
// The ".Pdp" print model file: one value per line in a fixed order of 24,576 CRLF lines. The format
// grew by appending sections, so a shorter (older) file loads: every missing line reads as an empty
// line would. The order is written once (print_model_file.cpp, WalkModel) and drives both the reader
// and the writer.
#include <string>
#include <string_view>

#include "printing/print_model.h"

namespace printing {

inline constexpr const char* PrintModelSignature = "File parametri documento per Tamber win";
constexpr int PrintModelLineCount = 24576;
constexpr int PrintModelDescriptionLine = 6153;

struct ModelParseResult {
    bool signatureOk = false;
    bool numberError = false;  // a line that should hold a number did not (read as 0)
};

// The whole reader on bytes, with no file and no message: the entry for fuzzing. A full read starts
// from the cleared model; a description-only read touches ModelDescription alone. With a wrong
// signature the model is left as the reset made it.
ModelParseResult ParsePrintModelText(std::string_view bytes, PrintModel& model, bool descriptionOnly);
// A blank note of a drawn line tells what it is ("Verticale", "Orizzontale"), as models written before
// the notes existed get them when read.
void DefaultShapeNote(std::string& note, const ModelShape& shape);
// The 24,576 lines of the model, CRLF-terminated, as the writer stores them.
std::string FormatPrintModelText(const PrintModel& model);

// Into CurrentPrintModel. False when the file cannot be opened (nothing shown). A wrong first line
// shows "File parametri errato"; a bad number shows "Dati numerici errati -> path" after reading.
bool ReadPrintModel(const std::string& path, bool descriptionOnly);
bool LoadPrintModel(const std::string& path);
// A model file into `model`, nothing shown: false when it cannot be read or is no model (wrong signature
// or a bad number), so that a caller that writes it back never writes less than it held.
bool ReadPrintModelInto(const std::string& path, PrintModel& model);
// The description of a model file (read into CurrentPrintModel's description alone); empty when the
// file cannot be read.
std::string ReadPrintModelDescription(const std::string& path);
// Writes CurrentPrintModel whole through a temporary file renamed over the old one, so a failed
// write leaves the old model as it was; within the command's core::SettingsSave when one is open. False
// after a failure, told ("Modello di stampa non salvato", the file and the cause).
[[nodiscard]] bool WritePrintModel(const std::string& path);
[[nodiscard]] bool WritePrintModel(const std::string& path, const PrintModel& model);

}  // namespace printing
