#include "einvoice/signed_file.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
// pem.h first: cms.h declares its PEM readers with pem.h's macros.
#include <openssl/pem.h>
#include <openssl/cms.h>

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/number_format.h"
#include "einvoice/outside_xml.h"
#include "einvoice/signature_reasons.h"
#include "platform/cp1252.h"
#include "platform/whole_file.h"

namespace einvoice {

namespace {

struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
struct CmsFree {
    void operator()(CMS_ContentInfo* c) const { CMS_ContentInfo_free(c); }
};
struct StoreFree {
    void operator()(X509_STORE* s) const { X509_STORE_free(s); }
};
using BioPtr = std::unique_ptr<BIO, BioFree>;
using CmsPtr = std::unique_ptr<CMS_ContentInfo, CmsFree>;
using StorePtr = std::unique_ptr<X509_STORE, StoreFree>;

BioPtr MemoryBio(std::string_view bytes) {
    // The size is checked by the caller: BIO_new_mem_buf takes an int.
    return BioPtr(BIO_new_mem_buf(bytes.data(), int(bytes.size())));
}

std::string_view TrimAscii(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    return s;
}

// Base64 text, with or without line breaks, that is nothing else: any other character means the
// bytes are not this form.
bool DecodeBase64Text(std::string_view text, std::string& der) {
    QByteArray compact;
    compact.reserve(qsizetype(text.size()));
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u == ' ' || u == '\r' || u == '\n' || u == '\t') continue;
        const bool alphabet = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                              u == '+' || u == '/' || u == '=';
        if (!alphabet) return false;
        compact.append(c);
    }
    if (compact.isEmpty()) return false;
    const auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return false;
    der.assign(decoded.decoded.constData(), size_t(decoded.decoded.size()));
    return true;
}

// ---- what a container holds, counted in its encoding before OpenSSL decodes it: decoding a certificate
// costs OpenSSL its digest and more (a container of 20,000 took seconds before any check)

// One element of a DER or BER encoding, its header read by OpenSSL.
struct BerElement {
    int tag = 0;
    int cls = 0;
    bool constructed = false;
    bool indefinite = false;  // its content runs up to an end-of-contents mark
    const unsigned char* content = nullptr;
    long length = 0;  // of a definite content
};

// Nesting beyond any container's (a certificate's encoding nests some ten levels).
constexpr int kBerDepth = 40;

bool ReadBerHeader(const unsigned char* p, const unsigned char* end, BerElement& e) {
    if (p >= end) return false;
    const unsigned char* content = p;
    const int flags = ASN1_get_object(&content, &e.length, &e.tag, &e.cls, long(end - p));
    if (flags & 0x80) return false;
    e.constructed = (flags & V_ASN1_CONSTRUCTED) != 0;
    e.indefinite = (flags & 1) != 0;
    e.content = content;
    return true;
}

bool SkipBerElement(const unsigned char*& p, const unsigned char* end, int depth);

// Moves `p` past the end-of-contents mark that ends an indefinite content starting there.
bool SkipIndefiniteContent(const unsigned char*& p, const unsigned char* end, int depth) {
    for (;;) {
        if (end - p >= 2 && p[0] == 0 && p[1] == 0) {
            p += 2;
            return true;
        }
        if (!SkipBerElement(p, end, depth)) return false;
    }
}

bool SkipBerElement(const unsigned char*& p, const unsigned char* end, int depth) {
    BerElement e;
    if (depth > kBerDepth || !ReadBerHeader(p, end, e)) return false;
    p = e.content;
    if (!e.indefinite) {
        p += e.length;
        return true;
    }
    return SkipIndefiniteContent(p, end, depth + 1);
}

// Visits each element inside a constructed one in turn, and moves `p` past it; false on a broken encoding.
template <typename Visit>
bool ForEachInside(const BerElement& outer, const unsigned char*& p, const unsigned char* end, int depth,
                   Visit visit) {
    p = outer.content;
    const unsigned char* stop = outer.indefinite ? end : outer.content + outer.length;
    for (;;) {
        if (!outer.indefinite && p == stop) return true;
        if (outer.indefinite && end - p >= 2 && p[0] == 0 && p[1] == 0) {
            p += 2;
            return true;
        }
        BerElement e;
        if (depth > kBerDepth || !ReadBerHeader(p, stop, e)) return false;
        const unsigned char* at = p;
        if (!SkipBerElement(p, stop, depth + 1) || !visit(e, at)) return false;
    }
}

// One element inside a constructed one: its header, where it begins and where the next begins.
struct BerChild {
    BerElement e;
    const unsigned char* at = nullptr;
    const unsigned char* next = nullptr;
};

// The first `most` elements inside a constructed one (fewer when it holds fewer), read without going past
// them; -1 on a broken encoding.
int FirstInside(const BerElement& outer, const unsigned char* end, int depth, BerChild* children, int most) {
    const unsigned char* p = outer.content;
    const unsigned char* stop = outer.indefinite ? end : outer.content + outer.length;
    int n = 0;
    while (n < most) {
        if (!outer.indefinite && p == stop) break;
        if (outer.indefinite && stop - p >= 2 && p[0] == 0 && p[1] == 0) break;
        BerChild& c = children[n];
        if (depth > kBerDepth || !ReadBerHeader(p, stop, c.e)) return -1;
        c.at = p;
        if (!SkipBerElement(p, stop, depth + 1)) return -1;
        c.next = p;
        ++n;
    }
    return n;
}

bool IsUniversal(const BerElement& e, int tag) { return e.cls == V_ASN1_UNIVERSAL && e.tag == tag; }

// Whether an element is the object identifier OpenSSL knows by `nid` (its encoding is unique: BER allows
// no other).
bool IsObject(const BerElement& e, int nid) {
    if (!IsUniversal(e, V_ASN1_OBJECT) || e.constructed) return false;
    const ASN1_OBJECT* object = OBJ_nid2obj(nid);
    const size_t length = OBJ_length(object);
    return size_t(e.length) == length && std::memcmp(e.content, OBJ_get0_data(object), length) == 0;
}

// The bits of an INTEGER's value, its sign byte not counted.
long IntegerBits(const BerElement& e) {
    const unsigned char* p = e.content;
    long n = e.length;
    while (n > 0 && *p == 0) {
        ++p;
        --n;
    }
    if (n == 0) return 0;
    long top = 0;
    for (unsigned v = *p; v != 0; v >>= 1) ++top;
    return (n - 1) * 8 + top;
}

// What a certificate (or a revocation list, or a signer's identifier) holds that no real one does.
enum class CertificateFault { None, LongName, LongExponent, Broken };

CertificateFault NameFault(const BerChild& name) {
    return name.next - name.at > kSignedMaxNameBytes ? CertificateFault::LongName : CertificateFault::None;
}

// A certificate's public key (SubjectPublicKeyInfo: algorithm, BIT STRING). An RSA key's bit string holds
// RSAPublicKey (modulus, exponent): its exponent may be as long as the modulus, and each check of a
// signature with it then costs as much as a signature made with the private key. Every certificate
// writes its key in DER: a key in another form could not be measured, and is refused.
CertificateFault PublicKeyFault(const BerChild& key, int depth) {
    BerChild parts[2];
    BerChild algorithm[1];
    if (!key.e.constructed || FirstInside(key.e, key.next, depth, parts, 2) != 2 || !parts[0].e.constructed ||
        FirstInside(parts[0].e, parts[0].next, depth + 1, algorithm, 1) != 1)
        return CertificateFault::Broken;
    if (!IsObject(algorithm[0].e, NID_rsaEncryption) && !IsObject(algorithm[0].e, NID_rsassaPss))
        return CertificateFault::None;
    const BerElement& bits = parts[1].e;
    if (!IsUniversal(bits, V_ASN1_BIT_STRING) || bits.constructed || bits.indefinite || bits.length < 1)
        return CertificateFault::Broken;
    // After the count of unused bits. What is no RSAPublicKey, OpenSSL cannot use: nothing is checked with it.
    const unsigned char* rsa = bits.content + 1;
    const unsigned char* rsaEnd = bits.content + bits.length;
    BerElement sequence;
    BerChild numbers[2];
    if (!ReadBerHeader(rsa, rsaEnd, sequence) || !sequence.constructed ||
        FirstInside(sequence, rsaEnd, depth + 2, numbers, 2) != 2 || !IsUniversal(numbers[1].e, V_ASN1_INTEGER) ||
        numbers[1].e.constructed)
        return CertificateFault::None;
    return IntegerBits(numbers[1].e) > kSignedMaxPublicExponentBits ? CertificateFault::LongExponent
                                                                     : CertificateFault::None;
}

// The first `most` fields of the signed part of a certificate or a revocation list (each is the signed
// part, its algorithm and the signature); -1 on a broken encoding.
int SignedPartFields(const BerElement& signedObject, const unsigned char* end, int depth, BerChild* fields,
                     int most) {
    BerChild signedPart[1];
    if (FirstInside(signedObject, end, depth, signedPart, 1) != 1 || !signedPart[0].e.constructed) return -1;
    return FirstInside(signedPart[0].e, signedPart[0].next, depth + 1, fields, most);
}

// The elements inside a constructed one; -1 on a broken encoding.
int CountInside(const BerElement& outer, const unsigned char* end, int depth) {
    int count = 0;
    const unsigned char* p = nullptr;
    const bool read = ForEachInside(outer, p, end, depth, [&count](const BerElement&, const unsigned char*) {
        ++count;
        return true;
    });
    return read ? count : -1;
}

// What the extensions of the certificates and revocation lists hold, counted together.
struct ExtensionCounts {
    int& extensions;  // the extensions themselves (of certificates and lists, or of revocation entries)
    long& items;      // the elements inside their values, at every level: names, addresses, references
};

// Adds the elements inside an encoded value, at every level of its nesting, to `items`, and stops once
// `items` is past kSignedMaxExtensionItems: the rest would be refused anyway. A value that is no encoding
// (a private extension's bytes) counts what could be read of it: OpenSSL decodes only the extensions it knows.
void CountValueItems(const unsigned char* p, const unsigned char* end, long& items) {
    struct Level {
        const unsigned char* end;
        bool indefinite;
    };
    std::vector<Level> open;
    while (items <= kSignedMaxExtensionItems) {
        if (!open.empty()) {
            const Level& level = open.back();
            const bool closed = level.indefinite ? level.end - p >= 2 && p[0] == 0 && p[1] == 0 : p >= level.end;
            if (closed) {
                if (level.indefinite) p += 2;
                open.pop_back();
                continue;
            }
        } else if (p >= end) {
            return;
        }
        BerElement e;
        if (!ReadBerHeader(p, open.empty() ? end : open.back().end, e)) return;
        ++items;
        if (e.constructed && int(open.size()) < kBerDepth) {
            open.push_back({e.indefinite ? open.empty() ? end : open.back().end : e.content + e.length, e.indefinite});
            p = e.content;
        } else if (!SkipBerElement(p, open.empty() ? end : open.back().end, 0)) {
            return;
        }
    }
}

// A list of extensions (SEQUENCE OF Extension: its type, whether critical, its value in an OCTET STRING):
// each counted, and what each value holds; false on a broken encoding.
bool CountExtensionList(const BerElement& list, const unsigned char* end, int depth, ExtensionCounts counts) {
    const unsigned char* p = nullptr;
    return ForEachInside(list, p, end, depth, [&](const BerElement& extension, const unsigned char*) {
        ++counts.extensions;
        if (!extension.constructed || counts.items > kSignedMaxExtensionItems) return true;
        const unsigned char* q = nullptr;
        return ForEachInside(extension, q, end, depth + 1, [&](const BerElement& field, const unsigned char*) {
            if (IsUniversal(field, V_ASN1_OCTET_STRING) && !field.constructed && !field.indefinite)
                CountValueItems(field.content, field.content + field.length, counts.items);
            return true;
        });
    });
}

// The extensions of an explicitly tagged list of them ([n] { SEQUENCE OF Extension }) and what they hold;
// false on a broken encoding.
bool CountTaggedExtensions(const BerElement& tagged, const unsigned char* end, int depth, ExtensionCounts counts) {
    BerChild list[1];
    if (!tagged.constructed || FirstInside(tagged, end, depth, list, 1) != 1) return false;
    if (!list[0].e.constructed) return true;
    return CountExtensionList(list[0].e, end, depth + 1, counts);
}

// The signed part's fields after the first `skip` of them, each visited; false on a broken encoding.
template <typename Visit>
bool ForEachLaterField(const BerElement& signedObject, const unsigned char* end, int depth, int skip, Visit visit) {
    BerChild signedPart[1];
    if (FirstInside(signedObject, end, depth, signedPart, 1) != 1 || !signedPart[0].e.constructed) return false;
    int index = 0;
    const unsigned char* p = nullptr;
    return ForEachInside(signedPart[0].e, p, signedPart[0].next, depth + 1,
                         [&](const BerElement& e, const unsigned char*) { return index++ < skip || visit(e); });
}

// A certificate's signed part (TBSCertificate: [0] version (optional), serial number, algorithm, issuer,
// validity, subject, public key, [1] and [2] unique identifiers (optional), [3] extensions (optional)):
// its names and its key, and its extensions and what they hold counted, each of which OpenSSL decodes and
// caches (the names of a subject's alternative names, of the points where its revocations are published).
CertificateFault CertificateFaultOf(const BerElement& certificate, const unsigned char* end, int depth,
                                    ExtensionCounts extensions) {
    BerChild f[7];
    const int n = SignedPartFields(certificate, end, depth, f, 7);
    const int first = n > 0 && f[0].e.cls == V_ASN1_CONTEXT_SPECIFIC && f[0].e.tag == 0 ? 1 : 0;
    if (n < first + 6) return CertificateFault::Broken;
    if (NameFault(f[first + 2]) != CertificateFault::None || NameFault(f[first + 4]) != CertificateFault::None)
        return CertificateFault::LongName;
    const bool counted = ForEachLaterField(certificate, end, depth, first + 6, [&](const BerElement& e) {
        if (e.cls != V_ASN1_CONTEXT_SPECIFIC || e.tag != 3) return true;
        return CountTaggedExtensions(e, end, depth + 2, extensions);
    });
    if (!counted) return CertificateFault::Broken;
    return PublicKeyFault(f[first + 5], depth + 2);
}

// A revocation list's signed part (TBSCertList: version (optional), algorithm, issuer, this update, next
// update (optional), revoked certificates (optional: a sequence of entries, each a serial number, a date
// and its extensions, optional), [0] extensions (optional)): its issuer, and its own extensions, its
// entries and theirs counted into `extensions`, `entries` and `entryExtensions`, with what all of them hold:
// OpenSSL decodes each entry and the names of its certificate's issuer.
CertificateFault RevocationListFaultOf(const BerElement& list, const unsigned char* end, int depth,
                                       ExtensionCounts extensions, int& entries, ExtensionCounts entryExtensions) {
    BerChild f[3];
    const int n = SignedPartFields(list, end, depth, f, 3);
    const int first = n > 0 && IsUniversal(f[0].e, V_ASN1_INTEGER) ? 1 : 0;
    if (n < first + 2) return CertificateFault::Broken;
    const bool counted = ForEachLaterField(list, end, depth, first + 2, [&](const BerElement& e) {
        if (e.cls == V_ASN1_CONTEXT_SPECIFIC && e.tag == 0) return CountTaggedExtensions(e, end, depth + 2, extensions);
        if (!IsUniversal(e, V_ASN1_SEQUENCE) || !e.constructed) return true;
        const unsigned char* p = nullptr;
        return ForEachInside(e, p, end, depth + 2, [&](const BerElement& entry, const unsigned char*) {
            ++entries;
            if (!entry.constructed) return true;
            const unsigned char* q = nullptr;
            int at = 0;
            return ForEachInside(entry, q, end, depth + 3, [&](const BerElement& field, const unsigned char*) {
                if (at++ != 2 || !IsUniversal(field, V_ASN1_SEQUENCE) || !field.constructed) return true;
                return CountExtensionList(field, end, depth + 4, entryExtensions);
            });
        });
    });
    if (!counted) return CertificateFault::Broken;
    return NameFault(f[first + 1]);
}

// What a container holds, counted over the whole of it: a part that comes twice (a second set of
// signatures after the first) adds to its count, never starts it again.
struct ContainerParts {
    bool otherType = false;  // a container of another type than signed data: nothing else is counted
    int digestAlgorithms = 0;
    int signatures = 0;
    int certificates = 0;       // certificates and revocation lists
    int attributes = 0;         // of the signature whose signed or unsigned attributes are the most
    int extensions = 0;         // of the certificates and the revocation lists
    int revocationEntries = 0;  // of all the revocation lists
    int entryExtensions = 0;    // of all their entries
    long extensionItems = 0;    // inside the values of all those extensions
    bool longName = false;      // a certificate's, a revocation list's or a signer's name past the limit
    bool longExponent = false;  // an RSA key's public exponent past the limit

    // Notes a fault; false when the encoding is broken.
    bool Note(CertificateFault fault) {
        longName = longName || fault == CertificateFault::LongName;
        longExponent = longExponent || fault == CertificateFault::LongExponent;
        return fault != CertificateFault::Broken;
    }
};

// The attributes of one set of a signer (Attribute: a type and a set of values), each value counted, an
// attribute without values as one; -1 on a broken encoding.
int CountAttributes(const BerElement& set, const unsigned char* end, int depth) {
    int count = 0;
    const unsigned char* p = nullptr;
    const bool read = ForEachInside(set, p, end, depth, [&](const BerElement& attribute, const unsigned char*) {
        int values = 0;
        if (attribute.constructed) {
            const unsigned char* q = nullptr;
            int at = 0;
            const bool inside =
                ForEachInside(attribute, q, end, depth + 1, [&](const BerElement& e, const unsigned char*) {
                    if (at++ == 1 && e.constructed) values = CountInside(e, end, depth + 2);
                    return values >= 0;
                });
            if (!inside) return false;
        }
        count += std::max(values, 1);
        return true;
    });
    return read ? count : -1;
}

// The signed ([0]) and unsigned ([1]) attributes of a signer (SignerInfo: version, signer's identifier,
// digest algorithm, [0] signed attributes, signature algorithm, signature, [1] unsigned attributes): the
// larger of the two counts, -1 on a broken encoding. The identifier may itself be a [0] (a key
// identifier): the attributes come after it. An identifier by issuer and serial number (a sequence)
// has its issuer's name measured.
int CountSignerAttributes(const BerElement& signer, const unsigned char* end, int depth, ContainerParts& parts) {
    int most = 0;
    int at = 0;
    const unsigned char* p = nullptr;
    const bool read = ForEachInside(signer, p, end, depth, [&](const BerElement& e, const unsigned char*) {
        const int index = at++;
        if (index == 1 && IsUniversal(e, V_ASN1_SEQUENCE) && e.constructed) {
            BerChild issuer[1];
            return FirstInside(e, end, depth + 1, issuer, 1) == 1 && parts.Note(NameFault(issuer[0]));
        }
        if (index < 2 || e.cls != V_ASN1_CONTEXT_SPECIFIC || (e.tag != 0 && e.tag != 1) || !e.constructed) return true;
        const int count = CountAttributes(e, end, depth + 1);
        most = std::max(most, count);
        return count >= 0;
    });
    return read ? most : -1;
}

// Every set of a signed-data container whose size sets OpenSSL's work, counted in its encoding
// (ContentInfo: a type and, in [0], SignedData: version, digest algorithms, content, [0] certificates,
// [1] revocation lists, signer infos), and what its certificates hold that makes each of them costly.
// OpenSSL chains a digest for each algorithm listed (a chain of 60,000 overran the stack), decodes and
// pairs every certificate, and sorts and digests each signer's attributes. The type comes first: a
// container of any other type (enveloped, authenticated, digested, encrypted data) carries no signature,
// and OpenSSL would decode the whole of it before its type could be asked. False when the bytes are no
// encoding of a container (what OpenSSL would refuse too).
bool CountContainerParts(std::string_view der, ContainerParts& parts) {
    const auto* begin = reinterpret_cast<const unsigned char*>(der.data());
    const unsigned char* end = begin + der.size();
    BerElement info;
    if (!ReadBerHeader(begin, end, info) || !IsUniversal(info, V_ASN1_SEQUENCE) || !info.constructed) return false;
    BerChild content[2];
    const int held = FirstInside(info, end, 1, content, 2);
    if (held < 1 || !IsUniversal(content[0].e, V_ASN1_OBJECT) || content[0].e.constructed) return false;
    if (!IsObject(content[0].e, NID_pkcs7_signed)) {
        parts.otherType = true;
        return true;
    }
    BerChild inner[1];
    if (held < 2 || content[1].e.cls != V_ASN1_CONTEXT_SPECIFIC || content[1].e.tag != 0 ||
        !content[1].e.constructed || FirstInside(content[1].e, end, 2, inner, 1) != 1 ||
        !IsUniversal(inner[0].e, V_ASN1_SEQUENCE) || !inner[0].e.constructed)
        return false;
    const BerElement& signedData = inner[0].e;
    // The digest algorithms are the first set, the signer infos the last; the certificates ([0]) and
    // revocation lists ([1]) the tagged parts between.
    bool digestsSeen = false;
    const unsigned char* p = nullptr;
    return ForEachInside(signedData, p, end, 3, [&](const BerElement& e, const unsigned char*) {
        if (!e.constructed) return true;
        const bool tagged = e.cls == V_ASN1_CONTEXT_SPECIFIC && (e.tag == 0 || e.tag == 1);
        const bool set = IsUniversal(e, V_ASN1_SET);
        if (tagged) {
            const bool certificates = e.tag == 0;
            const unsigned char* q = nullptr;
            return ForEachInside(e, q, end, 4, [&](const BerElement& item, const unsigned char*) {
                // Past a limit the container is refused anyway: no need to look further. Other kinds
                // (attribute certificates, other formats) OpenSSL keeps as they are, undecoded.
                if (++parts.certificates > kSignedMaxCertificates || parts.extensions > kSignedMaxExtensions ||
                    parts.revocationEntries > kSignedMaxRevocationEntries ||
                    parts.entryExtensions > kSignedMaxEntryExtensions ||
                    parts.extensionItems > kSignedMaxExtensionItems || !IsUniversal(item, V_ASN1_SEQUENCE) ||
                    !item.constructed)
                    return true;
                const ExtensionCounts extensions{parts.extensions, parts.extensionItems};
                const ExtensionCounts entryExtensions{parts.entryExtensions, parts.extensionItems};
                return parts.Note(certificates ? CertificateFaultOf(item, end, 5, extensions)
                                               : RevocationListFaultOf(item, end, 5, extensions,
                                                                       parts.revocationEntries, entryExtensions));
            });
        }
        if (!set) return true;
        if (!digestsSeen) {
            digestsSeen = true;
            parts.digestAlgorithms = CountInside(e, end, 4);
            return parts.digestAlgorithms >= 0;
        }
        // Every set after the digest algorithms is counted as signatures, into the same counts: OpenSSL
        // decodes whatever follows, and one empty set must not hide the signatures before it.
        const unsigned char* q = nullptr;
        return ForEachInside(e, q, end, 4, [&](const BerElement& signer, const unsigned char*) {
            ++parts.signatures;
            // Past the limit of signatures the rest is refused anyway: no need to count further.
            if (parts.signatures > kSignedMaxSigners || !signer.constructed) return true;
            const int attributes = CountSignerAttributes(signer, end, 5, parts);
            parts.attributes = std::max(parts.attributes, attributes);
            return attributes >= 0;
        });
    });
}

CmsPtr DecodeContainer(std::string_view der) {
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    return CmsPtr(d2i_CMS_ContentInfo(nullptr, &p, long(der.size())));
}

// The container's encoding, from any of the three forms, and what it holds: false when the bytes are
// none of them.
bool ContainerEncoding(std::string_view bytes, std::string& decoded, std::string_view& der, ContainerParts& parts) {
    // A text form may begin with the UTF-8 mark its editor wrote.
    const std::string_view text = TrimAscii(platform::WithoutUtf8ByteOrderMark(bytes));
    if (text.substr(0, 10) == "-----BEGIN") {
        // "-----BEGIN PKCS7-----" and "-----BEGIN CMS-----" are both taken, as OpenSSL's CMS reader takes them.
        BioPtr bio = MemoryBio(text);
        unsigned char* data = nullptr;
        long length = 0;
        if (!bio || PEM_bytes_read_bio(&data, &length, nullptr, PEM_STRING_CMS, bio.get(), nullptr, nullptr) != 1)
            return false;
        decoded.assign(reinterpret_cast<const char*>(data), size_t(length));
        OPENSSL_free(data);
        der = decoded;
        return CountContainerParts(der, parts);
    }
    if (CountContainerParts(bytes, parts)) {
        der = bytes;
        return true;
    }
    parts = ContainerParts{};
    if (!DecodeBase64Text(text, decoded)) return false;
    der = decoded;
    return CountContainerParts(der, parts);
}

std::string SignerName(CMS_ContentInfo* cms) {
    STACK_OF(X509)* signers = CMS_get0_signers(cms);
    const std::string name = signers && sk_X509_num(signers) > 0 ? CertificateHolderName(sk_X509_value(signers, 0))
                                                                 : std::string();
    sk_X509_free(signers);
    return name;
}

struct StoreContextFree {
    void operator()(X509_STORE_CTX* c) const { X509_STORE_CTX_free(c); }
};

// The authorities this computer trusts: its own files only, nothing fetched.
StorePtr AuthoritiesOfThisComputer() {
    StorePtr store(X509_STORE_new());
    if (!store || X509_STORE_set_default_paths(store.get()) != 1) return nullptr;
    return store;
}

// The fault of one signer's certificate against `store`, its chain built among `untrusted`; X509_V_OK when
// it leads to an authority. Checked for signing, as OpenSSL's own check of a container does.
int CertificateFaultIn(X509_STORE* store, X509* certificate, STACK_OF(X509) * untrusted) {
    const std::unique_ptr<X509_STORE_CTX, StoreContextFree> context(X509_STORE_CTX_new());
    if (!context || X509_STORE_CTX_init(context.get(), store, certificate, untrusted) != 1)
        return X509_V_ERR_UNSPECIFIED;
    X509_STORE_CTX_set_default(context.get(), "smime_sign");
    if (X509_verify_cert(context.get()) > 0) return X509_V_OK;
    const int fault = X509_STORE_CTX_get_error(context.get());
    return fault == X509_V_OK ? X509_V_ERR_UNSPECIFIED : fault;
}
struct CertificatesFree {
    void operator()(STACK_OF(X509) * s) const { sk_X509_pop_free(s, X509_free); }
};

// The first fault of the signers' certificates against the authorities this computer trusts (local files
// only), X509_V_OK when each leads to one. Each signer's certificate is checked once (signatures of one
// signer share it), among the container's certificates, for signing as OpenSSL's own check of a container
// does; the check ends at the first fault, which is the answer: nothing after it could change it.
int SignersCertificateFault(CMS_ContentInfo* cms) {
    StorePtr store = AuthoritiesOfThisComputer();
    if (!store) return X509_V_ERR_UNSPECIFIED;
    const std::unique_ptr<STACK_OF(X509), CertificatesFree> untrusted(CMS_get1_certs(cms));
    STACK_OF(CMS_SignerInfo)* infos = CMS_get0_SignerInfos(cms);
    std::vector<X509*> checked;
    for (int i = 0; i < sk_CMS_SignerInfo_num(infos); ++i) {
        X509* certificate = nullptr;
        CMS_SignerInfo_get0_algs(sk_CMS_SignerInfo_value(infos, i), nullptr, &certificate, nullptr, nullptr);
        if (!certificate) return X509_V_ERR_UNSPECIFIED;
        if (std::any_of(checked.begin(), checked.end(), [certificate](X509* c) { return X509_cmp(c, certificate) == 0; }))
            continue;
        checked.push_back(certificate);
        if (const int fault = CertificateFaultIn(store.get(), certificate, untrusted.get()); fault != X509_V_OK)
            return fault;
    }
    return X509_V_OK;
}

// Which part of a signature that failed does not hold for `content`: for each signer, its certificate among
// those the container carries, its value over the signed attributes with that certificate's key, then the
// document's digest against the one the attributes hold. Other when each holds (the library refused for
// another reason) or a signer has no signed attributes (its value signs the digest itself: which of the two
// is wrong cannot be told).
SignatureFault ContainerSignatureFault(CMS_ContentInfo* cms, std::string_view content) {
    const std::unique_ptr<STACK_OF(X509), CertificatesFree> carried(CMS_get1_certs(cms));
    const int carriedCount = carried ? sk_X509_num(carried.get()) : 0;
    STACK_OF(CMS_SignerInfo)* infos = CMS_get0_SignerInfos(cms);
    for (int i = 0; i < sk_CMS_SignerInfo_num(infos); ++i) {
        CMS_SignerInfo* info = sk_CMS_SignerInfo_value(infos, i);
        X509* signer = nullptr;
        for (int c = 0; c < carriedCount && !signer; ++c)
            if (CMS_SignerInfo_cert_cmp(info, sk_X509_value(carried.get(), c)) == 0)
                signer = sk_X509_value(carried.get(), c);
        if (!signer)
            return carriedCount > 0 ? SignatureFault::CertificateNotSigner : SignatureFault::NoSignerCertificate;
        CMS_SignerInfo_set1_signer_cert(info, signer);
        if (CMS_signed_get_attr_count(info) <= 0) return SignatureFault::Other;
        if (CMS_SignerInfo_verify(info) != 1) {
            const ASN1_OCTET_STRING* value = CMS_SignerInfo_get0_signature(info);
            const std::string_view bytes(reinterpret_cast<const char*>(ASN1_STRING_get0_data(value)),
                                         size_t(ASN1_STRING_length(value)));
            return ValueFitsKey(signer, bytes, false) ? SignatureFault::ValueNotByCertificate
                                                      : SignatureFault::ValueForged;
        }
        X509_ALGOR* digestAlgorithm = nullptr;
        CMS_SignerInfo_get0_algs(info, nullptr, nullptr, &digestAlgorithm, nullptr);
        const EVP_MD* md = digestAlgorithm ? EVP_get_digestbyobj(digestAlgorithm->algorithm) : nullptr;
        const auto* held = static_cast<const ASN1_OCTET_STRING*>(
            CMS_signed_get0_data_by_OBJ(info, OBJ_nid2obj(NID_pkcs9_messageDigest), -3, V_ASN1_OCTET_STRING));
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (!md || !held || EVP_Digest(content.data(), content.size(), digest, &length, md, nullptr) != 1)
            return SignatureFault::Other;
        if (ASN1_STRING_length(held) != int(length) || std::memcmp(ASN1_STRING_get0_data(held), digest, length) != 0)
            return SignatureFault::DocumentNotSigned;
    }
    return SignatureFault::Other;
}

// The document against each signature (was it changed after signing, is the signature another document's or
// not its signer's?), without the certificates' trust. False for a container without any signature, which
// signs nothing.
bool CheckContainerIntegrity(CMS_ContentInfo* cms, SignedContent& result) {
    ERR_clear_error();
    result.signatures = std::max(sk_CMS_SignerInfo_num(CMS_get0_SignerInfos(cms)), 0);
    if (result.signatures == 0) return false;
    result.signatureValid = CMS_verify(cms, nullptr, nullptr, nullptr, nullptr, CMS_NO_SIGNER_CERT_VERIFY) == 1;
    if (!result.signatureValid) {
        result.faultReason = TakeSignatureCheckReason();
        result.fault = ContainerSignatureFault(cms, result.content);
        if (result.fault != SignatureFault::Other) result.faultReason = SignatureFaultReason(result.fault);
    }
    ERR_clear_error();
    return true;
}

void CheckSignature(CMS_ContentInfo* cms, SignedContent& result) {
    // First the document against each signature, without the certificates' check; then, for an intact
    // document, the signers' certificates against the authorities this computer trusts.
    // A container without any signature signs nothing: it is told so, not as a signature that fails.
    if (!CheckContainerIntegrity(cms, result)) {
        result.checkText =
            "Attenzione! Il file non porta alcuna firma digitale: nulla garantisce che il documento "
            "non sia stato modificato.";
        return;
    }
    result.signer = SignerName(cms);
    result.certificateFault = result.signatureValid ? SignersCertificateFault(cms) : X509_V_OK;
    result.certificateTrusted = result.signatureValid && result.certificateFault == X509_V_OK;
    ERR_clear_error();
    result.checkText =
        SignatureCheckText(result.signatureValid, result.faultReason, result.signer, result.certificateFault);
}

// Whether the bytes (within the size limit) are only blanks, after a byte-order mark.
bool OnlyBlanks(std::string_view bytes) {
    const std::string_view text = platform::WithoutUtf8ByteOrderMark(bytes);
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

// Whether bytes are a signed-data container in one of the three forms (counted in their encoding, nothing
// decoded): a document signed again holds one.
bool IsSignedContainer(std::string_view bytes) {
    std::string decoded;
    std::string_view der;
    ContainerParts parts;
    const bool encoded = bytes.size() <= kOutsideXmlMaxBytes && ContainerEncoding(bytes, decoded, der, parts);
    ERR_clear_error();
    return encoded && !parts.otherType;
}

}  // namespace

std::string CertificateHolderName(X509* certificate) {
    X509_NAME* subject = certificate ? X509_get_subject_name(certificate) : nullptr;
    const int index = subject ? X509_NAME_get_index_by_NID(subject, NID_commonName, -1) : -1;
    std::string name;
    if (index >= 0) {
        unsigned char* utf8 = nullptr;
        const int length = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index)));
        if (length > 0) name = platform::Utf8ToCp1252(std::string(reinterpret_cast<char*>(utf8), size_t(length)));
        OPENSSL_free(utf8);
    }
    return name;
}

int SignerCertificateFault(X509* certificate, STACK_OF(X509) * untrusted) {
    const StorePtr store = AuthoritiesOfThisComputer();
    const int fault = store ? CertificateFaultIn(store.get(), certificate, untrusted) : X509_V_ERR_UNSPECIFIED;
    ERR_clear_error();
    return fault;
}

bool CertificateBeyondLimits(std::string_view der) {
    const auto* begin = reinterpret_cast<const unsigned char*>(der.data());
    const unsigned char* end = begin + der.size();
    BerElement certificate;
    int extensions = 0;
    long items = 0;
    const bool read = ReadBerHeader(begin, end, certificate) && IsUniversal(certificate, V_ASN1_SEQUENCE) &&
                      certificate.constructed;
    const CertificateFault fault =
        read ? CertificateFaultOf(certificate, end, 1, ExtensionCounts{extensions, items}) : CertificateFault::Broken;
    ERR_clear_error();
    return fault != CertificateFault::None || extensions > kSignedMaxExtensions || items > kSignedMaxExtensionItems;
}

bool ValueFitsKey(X509* certificate, std::string_view value, bool xmlForm) {
    EVP_PKEY* key = certificate ? X509_get0_pubkey(certificate) : nullptr;
    if (!key) return true;
    switch (EVP_PKEY_get_base_id(key)) {
    case EVP_PKEY_RSA:
    case EVP_PKEY_RSA_PSS: return value.size() == size_t(EVP_PKEY_get_size(key));
    case EVP_PKEY_EC: {
        if (xmlForm) return value.size() == 2 * size_t((EVP_PKEY_get_bits(key) + 7) / 8);
        const auto* p = reinterpret_cast<const unsigned char*>(value.data());
        ECDSA_SIG* signature = d2i_ECDSA_SIG(nullptr, &p, long(value.size()));
        const bool whole = signature && p == reinterpret_cast<const unsigned char*>(value.data()) + value.size();
        ECDSA_SIG_free(signature);
        ERR_clear_error();
        return whole;
    }
    default: return true;
    }
}

std::string SignatureCheckText(bool signatureValid, const std::string& integrityReason, const std::string& signerName,
                               int certificateFault) {
    const std::string signer = signerName.empty() ? std::string() : " Firmatario: " + signerName + ".";
    if (!signatureValid)
        return "Attenzione! La firma digitale non \xE8 valida" +
               (integrityReason.empty() ? std::string() : ": " + integrityReason) + "." + signer;
    if (certificateFault == X509_V_OK)
        return "Firma digitale valida: il documento non \xE8 stato modificato dopo la firma." + signer +
               " Il certificato del firmatario \xE8 riconosciuto dalle autorit\xE0 di certificazione di questo "
               "computer.";
    const std::string trustReason = CertificateFaultReason(certificateFault);
    return "Firma digitale valida: il documento non \xE8 stato modificato dopo la firma." + signer +
           " Il certificato del firmatario non \xE8 riconosciuto dalle autorit\xE0 di certificazione di questo computer" +
           (trustReason.empty() ? std::string() : " (" + trustReason + ")") + ".";
}

bool ReadSignedContent(std::string_view bytes, SignedContent& result, const std::string* expected) {
    result = SignedContent{};
    ERR_clear_error();
    // A container gets the limit of the documents it holds (its content cannot be larger than itself).
    if (bytes.size() > kOutsideXmlMaxBytes) {
        result.error = "Il file firmato " + OutsideXmlReason(XmlProblem{0, {}, 0, kXmlTooLarge});
        return false;
    }
    if (OnlyBlanks(bytes)) {
        result.error = "Il file firmato \xE8 vuoto";
        return false;
    }
    // What the container holds is counted before OpenSSL decodes it: decoding a certificate costs its
    // digest, and the check pairs each signer with its certificate and builds its chain among all the
    // others, in time growing with the square of their number.
    std::string decoded;
    std::string_view der;
    ContainerParts parts;
    const bool encoded = ContainerEncoding(bytes, decoded, der, parts);
    ERR_clear_error();
    if (encoded && parts.otherType) {
        result.error = "Il file non \xE8 un documento firmato digitalmente: \xE8 un contenitore CMS/PKCS#7 di un altro "
                       "tipo (per esempio cifrato o autenticato), che non porta firme";
        return false;
    }
    if (encoded && parts.signatures > kSignedMaxSigners) {
        result.error = "Il file firmato ha pi\xF9 di " + std::to_string(kSignedMaxSigners) +
                       " firme, pi\xF9 di quante ne porti un documento firmato";
        return false;
    }
    if (encoded && parts.digestAlgorithms > kSignedMaxDigestAlgorithms) {
        result.error = "Il file firmato elenca pi\xF9 di " + std::to_string(kSignedMaxDigestAlgorithms) +
                       " algoritmi di impronta (digest), pi\xF9 di quanti ne porti un documento firmato";
        return false;
    }
    if (encoded && parts.certificates > kSignedMaxCertificates) {
        result.error = "Il file firmato contiene pi\xF9 di " + std::to_string(kSignedMaxCertificates) +
                       " certificati e liste di revoca, pi\xF9 di quanti ne porti un documento firmato";
        return false;
    }
    if (encoded && parts.attributes > kSignedMaxAttributes) {
        result.error = "Una firma del file firmato ha pi\xF9 di " + std::to_string(kSignedMaxAttributes) +
                       " attributi firmati o non firmati, pi\xF9 di quanti ne porti un documento firmato";
        return false;
    }
    if (encoded && parts.extensions > kSignedMaxExtensions) {
        result.error = "I certificati e le liste di revoca del file firmato hanno pi\xF9 di " +
                       core::GroupedCount(kSignedMaxExtensions) +
                       " estensioni, pi\xF9 di quante ne porti un documento firmato";
        return false;
    }
    if (encoded && parts.entryExtensions > kSignedMaxEntryExtensions) {
        result.error = "Le liste di revoca del file firmato hanno pi\xF9 di " +
                       core::GroupedCount(kSignedMaxEntryExtensions) +
                       " estensioni sui certificati revocati, pi\xF9 di quante ne porti un documento firmato";
        return false;
    }
    if (encoded && parts.extensionItems > kSignedMaxExtensionItems) {
        result.error = "Le estensioni dei certificati e delle liste di revoca del file firmato contengono pi\xF9 di " +
                       core::GroupedCount(kSignedMaxExtensionItems) +
                       " elementi (nomi, indirizzi, riferimenti), pi\xF9 di quanti ne porti un documento firmato";
        return false;
    }
    if (encoded && parts.revocationEntries > kSignedMaxRevocationEntries) {
        result.error = "Le liste di revoca del file firmato elencano pi\xF9 di " +
                       core::GroupedCount(kSignedMaxRevocationEntries) +
                       " certificati revocati, pi\xF9 di quanti ne porti un documento firmato";
        return false;
    }
    if (encoded && parts.longName) {
        result.error = "Il file firmato contiene un certificato (o una firma, o una lista di revoca) che nomina un "
                       "titolare o un emittente con un nome di pi\xF9 di " + std::to_string(kSignedMaxNameBytes / 1024) +
                       " KB, pi\xF9 di quanto ne porti un certificato";
        return false;
    }
    if (encoded && parts.longExponent) {
        result.error = "Il file firmato contiene un certificato la cui chiave RSA ha un esponente pubblico di pi\xF9 "
                       "di " + std::to_string(kSignedMaxPublicExponentBits) +
                       " bit, pi\xF9 di quanto ne porti un certificato";
        return false;
    }
    CmsPtr cms = encoded ? DecodeContainer(der) : nullptr;
    ERR_clear_error();
    if (!cms || OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed) {
        result.error = "Il file non \xE8 un documento firmato digitalmente leggibile (CMS/PKCS#7 in forma DER, "
                       "Base64 o PEM)";
        return false;
    }
    ASN1_OCTET_STRING** content = CMS_get0_content(cms.get());
    if (!content || !*content) {
        result.error = "Il file firmato non contiene il documento (firma separata dal documento)";
        return false;
    }
    result.content.assign(reinterpret_cast<const char*>(ASN1_STRING_get0_data(*content)),
                          size_t(ASN1_STRING_length(*content)));
    result.contentSigned = IsSignedContainer(result.content);
    if (expected && result.content != *expected) {
        (void)CheckContainerIntegrity(cms.get(), result);
        return true;
    }
    CheckSignature(cms.get(), result);
    return true;
}

bool ReadSignedFile(const std::string& path, SignedContent& result) {
    result = SignedContent{};
    std::string bytes;
    if (!ReadOutsideFile(path, bytes, result.error)) return false;
    return ReadSignedContent(bytes, result);
}

bool ExtractXmlFromSignedFile(const std::string& source, const std::string& target, SignedContent* result) {
    SignedContent local;
    SignedContent& out = result ? *result : local;
    out = SignedContent{};
    if (source == target) return false;
    if (!ReadSignedFile(source, out)) return false;
    if (!platform::SaveWholeFile(target, out.content, platform::Durability::OnClose)) {
        out.error = "Nella scrittura del file: " + target;
        return false;
    }
    return true;
}

}  // namespace einvoice
