#pragma once
// Every text the UI shows is an English key looked up here in the current language.
//
// The process has one Translator. Changing its locale emits localeChanged, sends the application
// a LanguageChange event and re-evaluates every qsTr() binding of the attached QML engines, so all
// visible texts switch together. An engine is attached when its QML first uses the Translator
// singleton, or by attachEngine() (call it for the App's engine). C++ callers use translate();
// QML uses qsTr(key), or Translator.tr(key) where a binding must not follow the language.

#include <QHash>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

#include "language/app_locale.h"

class QQmlEngine;
class QJSEngine;
class QTranslator;

namespace qor::app {

class Translator : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString languageCode READ languageCode NOTIFY localeChanged)
  Q_PROPERTY(QString countryCode READ countryCode NOTIFY localeChanged)

 public:
  using Table = QHash<QString, QString>;
  using Tables = QHash<QString, Table>;  // language code -> key -> text

  static Translator& instance();
  static Translator* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

  // The translation tables: exactly one, under "zh". English needs none: the keys are English.
  static const Tables& keys();

  // The text of `key` in `locale`; without a locale, the key itself.
  static QString lookup(const QString& key, const std::optional<AppLocale>& locale);

  Q_INVOKABLE QString tr(const QString& key) const { return translate(key); }
  QString translate(const QString& key) const { return lookup(key, _locale); }

  // Retranslates this engine's texts on every change of locale, for as long as the engine lives.
  void attachEngine(QQmlEngine& engine);

  std::optional<AppLocale> locale() const { return _locale; }
  void setLocale(const std::optional<AppLocale>& locale);
  Q_INVOKABLE void selectLocale(const QString& languageCode, const QString& countryCode) {
    setLocale(AppLocale{languageCode, countryCode});
  }

  QString languageCode() const { return _locale ? _locale->languageCode : QString(); }
  QString countryCode() const { return _locale ? _locale->countryCode : QString(); }

 signals:
  void localeChanged();

 private:
  Translator();
  ~Translator() override;
  void installIntoApplication();

  std::optional<AppLocale> _locale;
  std::unique_ptr<QTranslator> _qtTranslator;
};

}  // namespace qor::app
