#pragma once
// Operations on the current document that need the archives in memory: finding the article of a
// line, article field values, colours and tables, committed and incoming stock of orders, line copy
// files, the counterpart of a document, promotional prices, line-grid column captions and the names
// of a document's attachments.
#include <cstdint>
#include <functional>
#include <string>

#include "documents/current_document.h"

namespace archives {
struct RecArchivio;
}

namespace documents {

// Articles.
// Modes: 1 code, 2 and 5 barcode, 3 barcode then code, 4 description; 4 and 5 match the start of
// the field, the others the whole field. Nil when nothing matches or the text is blank.
archives::ELEM* FindArticle(const std::string& text, int mode);
bool IsArticleCode(const std::string& text);
double GetArticleFieldValue(archives::ELEM* element, int fieldNo);
bool ArchiveHasPredefinedField(const archives::RecArchivio* archive, int fieldNo);
bool ArticlesHaveField(int fieldNo);
bool IsChargeModeTwo();
bool IsChargeModeTwoWithField47();
// Number-format code of line weights: the one of the articles' weight field, 13 without it.
extern int WeightFormatCode;
void SetWeightFormatCode();
// Makes the article whose code, barcode, supplier code or other code equals the text the articles
// archive's current and only selected element.
bool SelectArticleByAnyCode(const std::string& text);
// Colour ($00BBGGRR) of the articles field of the role; `defaultColour` without one.
int32_t GetArticleFieldColour(int fieldNo, int32_t defaultColour, bool shaded);
// The table linked to the articles field of the role (with the category number for sizes and colours
// when asked); empty when the field has no table.
std::string GetArticleFieldTableName(const std::string& currentText, int fieldNo);

// Quantities of the document in packages and promotional prices.
// Set when the last `GetPromotionalPrice` returned the promotional price.
extern bool PromotionalPriceApplied;
std::string GetPromotionalPrice(const std::string& periodText, const std::string& normalPriceText,
                                const std::string& promoPriceText);

// Committed (field 47) and incoming (field 49) stock of orders.
bool HasCommittedField();
bool HasIncomingField();
bool IsOrderQuantityTracked();
void SubtractOrderQuantities();
int UpdateOrderQuantities(int fieldNo, int sign);
void CheckCommittedQuantityFields();

// Counterparts. The archive search window registers itself here (the engine cannot open it); left
// empty, a recipient that is not found stays unchosen.
using RecipientSearchFunction = std::function<bool(archives::RecArchivio& archive, const std::string& title)>;
extern RecipientSearchFunction RecipientSearchHook;
// The weight format, the promotional-price flag and the recipient search back to their start values.
void ResetLineArticlesState();
void FindDocumentRecipient(archives::RecArchivio& archive, int32_t code, bool searchIfMissing);
// The element of the current document's recipient (`CurrentRecipientCode`) in the archive, found by its
// code, not by walking the list; nullptr when the archive is missing or holds no such element.
archives::ELEM* FindCurrentRecipientElement(archives::RecArchivio* archive);
// The country (its code) of the current document's recipient, from the fiscal country prefix of its
// archive element: Italy's when blank or when the recipient is not found.
std::string CurrentRecipientCountry();

// Line-grid columns "A".."T".
std::string GetLineColumnCaption(const std::string& letter);
// The path of an attachment of the current document; variant -369441 gives the pattern of every variant.
constexpr int AllAttachmentVariants = -369441;
std::string BuildDocumentAttachmentPath(const std::string& folder, const std::string& extension, int variant);

// VAT code labels.
std::string GetVatCodeBracketText(double vatCode);
std::string GetVatCodeLabel(double vatCode);

}  // namespace documents
