/*
 * Recovers a password from an encoded text by Base64 decoding, repeated XOR and an MD5-derived
 * key. The last two blocks of the decoded text yield the inputs of that key, and the part before
 * them is the body. A step that fails ends the work with the empty text.
 */
#include "utils/crypto_utils.h"

#include <QCryptographicHash>

#ifndef QOR_PAYLOAD_KEY
#error "QOR_PAYLOAD_KEY must be defined by the build (13 characters, shared with the service)"
#endif

namespace qor::app {
namespace {

// Each trailing block of the decoded payload is 13 bytes long.
constexpr qsizetype kBlockLength = 13;

}  // namespace

QString CryptoUtils::md5String(const QString& text) {
  return QString::fromLatin1(
      QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

std::optional<QString> CryptoUtils::base64ToString(const QString& text) {
  // Every character of Base64 is ASCII; anything else is not Base64.
  for (const QChar c : text) {
    // Must come before toLatin1(), which would replace characters it cannot represent instead of
    // reporting them.
    if (c.unicode() > 127) return std::nullopt;
  }
  const auto decoded = QByteArray::fromBase64Encoding(
      text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  return QString::fromLatin1(*decoded);
}

std::optional<QString> CryptoUtils::doEor(const QString& key, const QString& data) {
  const QByteArray keyBytes = key.toUtf8();
  if (keyBytes.isEmpty()) return std::nullopt;
  QByteArray bytes = data.toUtf8();
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    // The key repeats: with 13 key bytes, data byte 13 meets key byte 0 again.
    bytes[i] = static_cast<char>(bytes[i] ^ keyBytes[i % keyBytes.size()]);
  }
  return QString::fromLatin1(bytes);
}

QString CryptoUtils::decryptPayload(const QString& text, const QString& key) {
  const auto s = base64ToString(text);
  if (!s || s->size() < 2 * kBlockLength) return {};
  const qsizetype n = s->size();
  // The order is fixed, as this result is the key for the block before it. Of 40 characters, 27 to
  // 39 are used here, 14 to 26 next, and 0 to 13 are the body.
  const auto t = doEor(key, s->right(kBlockLength));
  if (!t) return {};
  const auto u = doEor(*t, s->mid(n - 2 * kBlockLength, kBlockLength));
  if (!u) return {};
  const QString d = md5String(*u + *t + key);
  const auto r = doEor(d, s->left(n - 2 * kBlockLength));
  if (!r) return {};
  // The unmasked body is itself Base64, hence the second decoding.
  return base64ToString(*r).value_or(QString());
}

QString CryptoUtils::payloadKey() { return QStringLiteral(QOR_PAYLOAD_KEY); }

}  // namespace qor::app
