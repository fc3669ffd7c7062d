#pragma once
// What the proxy dialogs' fields accept, and the choices of their selectors.

#include <QString>
#include <optional>
#include <vector>

#include "model/login_model.h"
#include "model/menu_item.h"

namespace qor::app::proxy_form {

inline constexpr int kMaxSessionMinutes = 120;
inline constexpr int kMaxPorts = 1000;

// Why a form cannot be sent: the field to fix (its label) and what is wrong, both translation
// keys.
struct FieldProblem {
  QString field;
  QString message;

  friend bool operator==(const FieldProblem&, const FieldProblem&) = default;
};

// A sticky session with no time would get a new exit IP on every connection.
inline constexpr const char* kStickyNeedsMinutes = "A sticky session needs 1 to 120 minutes";
inline constexpr const char* kProxyNumberOutOfRange = "Proxy Number must be 1 to 1000";

// What is wrong with a sticky session's Session Time text; nothing for 1 to 120.
std::optional<QString> sessionTimeProblem(const QString& text);
// What is wrong with a Proxy Number text; nothing for 1 to 1000.
std::optional<QString> proxyNumberProblem(const QString& text);

// Session Time after an edit: up to three digits, at most 120; anything else becomes "1".
QString sessionTimeAfterEdit(const QString& text);
// "+" and "−": one step within 1 to 120; an empty field stays empty.
QString sessionTimeIncreased(const QString& text);
QString sessionTimeDecreased(const QString& text);
// Proxy Number after an edit: up to four digits, at most 1000; anything else becomes "1".
QString proxyNumberAfterEdit(const QString& text);
// A number field left empty when it loses the focus.
QString filledOnLeave(const QString& text);

std::vector<MenuItem> proxyTypeItems();
std::vector<MenuItem> sessionTypeItems();
// The four server regions, each the upstream address the account's record names for it
// (empty when the record or the address is missing).
std::vector<MenuItem> serverRegionItems(const std::optional<LoginModel>& login);

}  // namespace qor::app::proxy_form
