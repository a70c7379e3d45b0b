#include "core/window_globals.h"

namespace core {

int FormBackColor = 0x00F0F0F0;
int FormGradientStartColor = 0x00FFFFFF;
int FormGradientEndColor = 0x00E6E6E6;
int FormPanelColor = 0x00F0F0F0;
int GridFixedColor = 0x00E0E0E0;
int ProgressBarColor = 0x00D77800;
int ListBoxColor = 0x00FFFFFF;
int ActiveGridRowColor = 0x00C0FFFF;
int MarkedRowColor = 0x00D2D2FF;
int GridBaseFontSize = 8;

bool TablePickConfirmed = false;
std::string TablePickValue;
std::string LastChosenFileName;
std::string LastCreatedPdfName;
bool RtfDocumentSaved = false;
std::string InfoPanelPage;
int HelpPaneTopic = -1;
bool ShowAboutAtStart = false;

void ResetWindowGlobals() {
    FormBackColor = 0x00F0F0F0;
    FormGradientStartColor = 0x00FFFFFF;
    FormGradientEndColor = 0x00E6E6E6;
    FormPanelColor = 0x00F0F0F0;
    GridFixedColor = 0x00E0E0E0;
    ProgressBarColor = 0x00D77800;
    ListBoxColor = 0x00FFFFFF;
    ActiveGridRowColor = 0x00C0FFFF;
    MarkedRowColor = 0x00D2D2FF;
    GridBaseFontSize = 8;
    TablePickConfirmed = false;
    TablePickValue.clear();
    LastChosenFileName.clear();
    LastCreatedPdfName.clear();
    RtfDocumentSaved = false;
    InfoPanelPage.clear();
    HelpPaneTopic = -1;
    ShowAboutAtStart = false;
}

}  // namespace core
