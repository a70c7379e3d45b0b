// What a signed container holds is counted over the whole of it before OpenSSL decodes anything: a set
// after the signatures adds to their counts instead of starting them again, and the extensions of its
// certificates and revocation lists and the lists' entries are bounded like its other parts. Each
// container is read or refused, in every form, within the processor time and memory the other counts
// keep to; and the check's own reasons reach the user in Italian.
#include <gtest/gtest.h>

#include <malloc.h>

#include <functional>

#include "einvoice/einvoice_test_support.h"
#include "einvoice/outside_xml.h"
#include "einvoice/signed_file.h"
#include "einvoice/signed_file_support.h"
#include "support/cpu_clock.h"
#include "support/peak_memory.h"
#include "support/test_support.h"

using namespace einvoice;
using testing_support::kSmallXmlDocument;
using testing_support::SignedForm;
using testing_support::TestSigner;

namespace {

class SignedFileCountsTest : public EInvoiceTest {};

// The bytes read or refused in the time and memory the counts keep to.
bool ReadWithinTheYardstick(const std::string& bytes, SignedContent& result) {
    // What earlier shapes freed goes back to the system: the reader's peak is then its own.
    malloc_trim(0);
    const testing_support::PeakMemory memory;
    const double from = testing_support::ThreadCpuSeconds();
    const bool read = ReadSignedContent(bytes, result);
    EXPECT_LT(testing_support::ThreadCpuSeconds() - from, testing_support::kHangCpuSeconds);
    EXPECT_LT(memory.Growth(), size_t(200) << 20);
    return read;
}

}  // namespace

// A sound container whose signature carries millions of attribute values (one signed attribute of them, or
// most of a million unsigned attributes) followed by a set of nothing, or by a second set of signatures:
// the attributes counted before the extra set still count, and the container is refused for them in every
// form, as fast as without the extra set (where the reset count once let OpenSSL spend seconds and half a
// gigabyte before it found the set out of place). A container within the counts and an extra set is
// refused by OpenSSL, at once.
TEST_F(SignedFileCountsTest, ASetAfterTheSignaturesAddsToTheirCountsAndNeverStartsThemAgain) {
    const TestSigner signer;
    const std::string attributes = "attributi firmati o non firmati";
    const std::string emptySet("\x31\x00", 2);
    // As many values (two bytes each) or attributes (ten) as fill most of the size limit in each form: a
    // text form takes a third more than the encoding, and its line ends.
    const std::string valuesDer = signer.SignWithAttributes(kSmallXmlDocument, 4900000, 0, true);
    const std::string valuesText = signer.SignWithAttributes(kSmallXmlDocument, 3550000, 0, true);
    const std::string unsignedDer = signer.SignWithAttributes(kSmallXmlDocument, 0, 900000);
    const std::string unsignedText = signer.SignWithAttributes(kSmallXmlDocument, 0, 700000);
    const auto filling = [](SignedForm form, const std::string& der, const std::string& text) {
        return form == SignedForm::Der ? der : text;
    };
    const std::string tenSignatures = testing_support::SignedDataParts(signer.SignMany(kSmallXmlDocument, 10)).back();
    const struct {
        const char* what;
        std::function<std::string(SignedForm)> make;
        std::string reason;
    } cases[] = {
        {"one signed attribute of millions of values, then an empty set",
         [&](SignedForm form) {
             return testing_support::WithPartAfterSigners(filling(form, valuesDer, valuesText), emptySet);
         },
         attributes},
        {"most of a million unsigned attributes, then an empty set",
         [&](SignedForm form) {
             return testing_support::WithPartAfterSigners(filling(form, unsignedDer, unsignedText), emptySet);
         },
         attributes},
        {"one signed attribute of millions of values, then two empty sets",
         [&](SignedForm form) {
             return testing_support::WithPartAfterSigners(
                 testing_support::WithPartAfterSigners(filling(form, valuesDer, valuesText), emptySet), emptySet);
         },
         attributes},
        {"ten signatures, then ten more in a second set",
         [&](SignedForm) {
             return testing_support::WithPartAfterSigners(signer.SignMany(kSmallXmlDocument, 10), tenSignatures);
         },
         "firme, pi\xF9 di quante"},
        {"fifty attributes, then an empty set",
         [&](SignedForm) {
             return testing_support::WithPartAfterSigners(
                 signer.SignWithAttributes(kSmallXmlDocument, kSignedMaxAttributes - signer.OwnSignedAttributes(), 0),
                 emptySet);
         },
         "non \xE8 un documento firmato digitalmente leggibile"},
    };
    for (const auto& c : cases) {
        for (const SignedForm form : {SignedForm::Der, SignedForm::Base64, SignedForm::Pem}) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(int(form)));
            const std::string bytes = testing_support::InForm(c.make(form), form);
            ASSERT_LE(bytes.size(), kOutsideXmlMaxBytes);
            SignedContent result;
            EXPECT_FALSE(ReadWithinTheYardstick(bytes, result));
            EXPECT_NE(result.error.find(c.reason), std::string::npos) << result.error;
            EXPECT_TRUE(result.content.empty());
        }
    }
}

// A certificate or a revocation list of 1,000 extensions, a list of 50,000 entries with one extension each,
// and one entry of 50,000 extensions are read within the yardstick; one more of each is refused, saying
// which; and far more (800,000 extensions, a million on revocation entries, which OpenSSL read in over a
// second and 160 MB) is refused at once. What the extensions hold is counted with them: a certificate's
// alternative names, the names of a revoked certificate's issuer, of which millions fill a container within
// the size limit (OpenSSL took 4 to 6 s and over 500 MB to decode one certificate of five million, 3 to 4 s
// and 450 MB for 50,000 revocation entries of 79 names each). In every form that fits the size limit.
TEST_F(SignedFileCountsTest, ExtensionsAndRevocationEntriesHaveLimitsWithinTheYardstick) {
    const TestSigner signer;
    const std::string extensions =
        "I certificati e le liste di revoca del file firmato hanno pi\xF9 di 1.000 estensioni";
    const std::string entries = "Le liste di revoca del file firmato elencano pi\xF9 di 50.000 certificati revocati";
    const std::string entryExtensions =
        "Le liste di revoca del file firmato hanno pi\xF9 di 50.000 estensioni sui certificati revocati";
    const std::string items = "Le estensioni dei certificati e delle liste di revoca del file firmato contengono "
                              "pi\xF9 di 100.000 elementi";
    const struct {
        const char* what;
        std::function<std::string()> make;
        std::string refusal;  // empty: read
    } cases[] = {
        {"a certificate of 1,000 extensions",
         [&] { return signer.SignWithCertificateExtensions(kSmallXmlDocument, 1000); }, ""},
        {"a certificate of 1,001 extensions",
         [&] { return signer.SignWithCertificateExtensions(kSmallXmlDocument, 1001); }, extensions},
        {"a certificate of 800,000 extensions",
         [&] { return signer.SignWithCertificateExtensions(kSmallXmlDocument, 800000); }, extensions},
        {"a revocation list of 1,000 extensions",
         [&] { return signer.SignWithRevocationList(kSmallXmlDocument, 0, 0, 1000); }, ""},
        {"a revocation list of 1,001 extensions",
         [&] { return signer.SignWithRevocationList(kSmallXmlDocument, 0, 0, 1001); }, extensions},
        {"50,000 revocation entries of an extension each",
         [&] { return signer.SignWithRevocationList(kSmallXmlDocument, kSignedMaxRevocationEntries, 1); }, ""},
        {"50,001 revocation entries",
         [&] { return signer.SignWithRevocationList(kSmallXmlDocument, kSignedMaxRevocationEntries + 1, 0); }, entries},
        {"one revocation entry of 50,000 extensions",
         [&] { return signer.SignWithRevocationList(kSmallXmlDocument, 1, kSignedMaxEntryExtensions); }, ""},
        {"one revocation entry of 50,001 extensions",
         [&] { return signer.SignWithRevocationList(kSmallXmlDocument, 1, kSignedMaxEntryExtensions + 1); },
         entryExtensions},
        {"a million extensions on revocation entries",
         [&] { return signer.SignWithRevocationList(kSmallXmlDocument, 1000, 1000); }, entryExtensions},
        {"a certificate of 99,000 alternative names",
         [&] { return signer.SignWithCertificateNames(kSmallXmlDocument, 99000); }, ""},
        {"a certificate of 100,000 alternative names",
         [&] { return signer.SignWithCertificateNames(kSmallXmlDocument, kSignedMaxExtensionItems); }, items},
        {"a certificate of 4,996,780 alternative names",
         [&] { return signer.SignWithCertificateNames(kSmallXmlDocument, 4996780); }, items},
        {"900 revocation entries whose issuers have 99 names",
         [&] { return signer.SignWithRevocationList(kSmallXmlDocument, 900, 0, 0, 99); }, ""},
        {"50,000 revocation entries whose issuers have 79 names",
         [&] { return signer.SignWithRevocationList(kSmallXmlDocument, 50000, 0, 0, 79); }, items},
    };
    for (const auto& c : cases) {
        const std::string der = c.make();
        for (const SignedForm form : {SignedForm::Der, SignedForm::Base64, SignedForm::Pem}) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(int(form)));
            const std::string bytes = testing_support::InForm(der, form);
            if (bytes.size() > kOutsideXmlMaxBytes) continue;  // refused for its size alone
            SignedContent result;
            const bool read = ReadWithinTheYardstick(bytes, result);
            EXPECT_EQ(read, c.refusal.empty()) << result.error;
            if (read) {
                EXPECT_EQ(result.content, kSmallXmlDocument);
                EXPECT_TRUE(result.signatureValid) << result.checkText;
            } else {
                EXPECT_EQ(result.error.rfind(c.refusal, 0), 0u) << result.error;
            }
        }
    }
}

// Asked whether a container holds a given document, the reader compares first and checks the signers'
// certificates only for that document: another document's container has its signatures checked against what it
// holds (signed as it is, or changed since), nothing of its certificates' trust.
TEST_F(SignedFileCountsTest, TheDocumentIsComparedBeforeItsSignaturesAreChecked) {
    const TestSigner signer;
    const std::string bytes = signer.Sign(kSmallXmlDocument, SignedForm::Der);
    const std::string other = "<a>un altro documento</a>";
    SignedContent result;
    ASSERT_TRUE(ReadSignedContent(bytes, result, &other));
    EXPECT_EQ(result.content, kSmallXmlDocument);
    EXPECT_EQ(result.signatures, 1);
    EXPECT_TRUE(result.signatureValid);
    EXPECT_FALSE(result.certificateTrusted);
    EXPECT_EQ(result.checkText, "");
    ASSERT_TRUE(ReadSignedContent(bytes, result, &kSmallXmlDocument));
    EXPECT_TRUE(result.signatureValid);
    EXPECT_NE(result.checkText.find("Firma digitale valida"), std::string::npos) << result.checkText;
}
