#pragma once
// The routines that recover the account password from the sign-in answer's `info.pwd`.
//
// Byte strings travel as texts with one character per byte (codes 0 to 255), as the service
// defines them. Note that doEor encodes its texts as UTF-8 first, so a character above 127
// counts as two bytes there.

#include <QString>
#include <optional>

namespace qor::app {

class CryptoUtils {
 public:
  // MD5 of the text's UTF-8 bytes as 32 lower-case hexadecimal digits.
  static QString md5String(const QString& text);

  // Standard Base64 decoding, one character per decoded byte; nothing when `text` is not Base64.
  static std::optional<QString> base64ToString(const QString& text);

  // Byte i of UTF-8(data) XOR byte (i mod length) of UTF-8(key); nothing for an empty key.
  static std::optional<QString> doEor(const QString& key, const QString& data);

  // The password hidden in `text` with `key`. Input that is not in the service's form (not
  // Base64, fewer than 26 bytes, the empty text of a record without password) gives the empty
  // text, which the sign-in then refuses as a missing password.
  static QString decryptPayload(const QString& text, const QString& key = payloadKey());

  // The key shared with the account service, a build setting (QOR_PAYLOAD_KEY).
  static QString payloadKey();
};

}  // namespace qor::app
