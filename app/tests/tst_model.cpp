// The App's records: readers (required and optional members, kinds) and writers (key order).

#include <QtTest>
#include <functional>

#include "model/area_model.h"
#include "model/language_model.h"
#include "model/login_model.h"
#include "model/param_guide_model.h"
#include "model/proxy_model.h"
#include "model/update_model.h"

using namespace qor::app;

namespace {

// Keys in the order of iteration, which the tests compare with the order expected in the written
// text.
std::vector<std::string> keysOf(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

// A valid record with every member present, from which the rejection rows each change one.
// total_money is a whole number on purpose, to test that it is read as a real.
Json fullLoginJson() {
  return Json::parse(
      R"({"info": {"email": "a@b.c", "username": "user1", "pwd": "ZW5j", "ip_nums": 3,)"
      R"( "areas": "us", "level": 2, "total_money": 12},)"
      R"( "proxy_domain": {"id": 1, "uid": 2, "username": "user1", "status": 1,)"
      R"( "expire_time": 100, "create_time": 50, "common_continent": "c.example:1000",)"
      R"( "us_continent": "us.example:1000", "sg_continent": "sg.example:1000",)"
      R"( "de_continent": "de.example:1000", "type": "http"},)"
      R"( "balance": 2048, "inviter_url": "https://i", "ip": "1.2.3.4",)"
      R"( "pay_desk_url": "https://pay", "s": "x", "session_id": "sess", "referral_url": "r"})");
}

// A valid record with a lower-case country and ports given as text, the two points where the tests
// look at what the reader does with the value.
Json proxyJson() {
  return Json::parse(
      R"({"index": 3, "name": "p", "zone": "qor", "country": "us", "state": "ny",)"
      R"( "city": "nyc", "asn": "", "proxy_url": "u", "proxy_server_region": "Common",)"
      R"( "session_time": 10, "ip_type": 2, "port": 12000, "multiply": 3,)"
      R"( "open_ports": ["12000", "12001"]})");
}

// Declares the columns that changedRow() fetches by name, so the two must stay in step.
void addChangeColumns() {
  QTest::addColumn<QString>("pointer");
  QTest::addColumn<QString>("value");
}

// `json` with the change of the current data row applied.
Json changedRow(Json json) {
  // QFETCH reads the row now running and so works in a helper, provided the test's data function
  // called addChangeColumns().
  QFETCH(QString, pointer);
  QFETCH(QString, value);
  const Json::json_pointer where(pointer.toStdString());
  // Empty stands for removal, so a row that wanted a JSON null would have to give the text "null".
  if (value.isEmpty()) {
    // A member is erased through its parent: for "/info/pwd" the object at "/info" loses the key
    // "pwd".
    json[where.parent_pointer()].erase(where.back());
  } else {
    // Replaces the member, or creates it when the key is not there yet.
    json[where] = Json::parse(value.toStdString());
  }
  return json;
}

// What one record's writer and reader did: the text written, and whether reading that text gave
// back the expected record.
struct WrittenRecord {
  std::string text;
  // False until a comparison has succeeded.
  bool readBackEqual = false;
};
using RecordWriter = std::function<WrittenRecord()>;

// Packs a record into a function without its type, so that one table can hold rows for different
// records. Both records are captured by copy, because the function runs after the data function
// has returned and its locals are gone.
template <class Record>
RecordWriter writeAndReadBack(const Record& record, const Record& readBack) {
  return [record, readBack] {
    // Goes through the dumped text and not the Json value, as a stored or sent record would.
    const std::string text = record.toJson().dump();
    // A refused record comes back as an empty optional, which compares unequal to the expected one
    // and so counts as a failure.
    return WrittenRecord{text, Record::fromJson(Json::parse(text)) == readBack};
  };
}

// For records that come back unchanged. ProxyModel needs the form above, since its selection is
// not read.
template <class Record>
RecordWriter writeAndReadBack(const Record& record) {
  return writeAndReadBack(record, record);
}

// Values are given by position and must follow the order of the members. 12.5 shows that the
// fraction survives writing and reading.
LoginInfoModel filledLoginInfo() {
  return {"a@b.c", "user1", "ZW5j", 3, QStringLiteral("us"), 2, 12.5};
}

ProxyDomainModel filledProxyDomain() {
  return {1,
          2,
          QStringLiteral("user1"),
          1,
          100,
          50,
          QStringLiteral("c:1"),
          QStringLiteral("us:1"),
          QStringLiteral("sg:1"),
          QStringLiteral("de:1"),
          QStringLiteral("http")};
}

}  // namespace

// Lets the function type be stored in a QVariant, which a column of test data needs.
Q_DECLARE_METATYPE(RecordWriter)

class ModelTest : public QObject {
  Q_OBJECT

 private slots:
  void loginModelReadsEveryMember() {
    const auto model = LoginModel::fromJson(fullLoginJson());
    // Stops the test before the dereferences below if the reader refused the record.
    QVERIFY(model.has_value());
    QCOMPARE(model->info->username, QStringLiteral("user1"));
    QCOMPARE(model->info->total_money, 12.0);  // an integer is accepted as a real
    QCOMPARE(model->proxy_domain->sg_continent, QStringLiteral("sg.example:1000"));
    QCOMPARE(model->balance, 2048);
    QCOMPARE(model->session_id, QStringLiteral("sess"));
  }

  void loginModelWriterRoundTripsInKeyOrder() {
    const auto model = LoginModel::fromJson(fullLoginJson());
    QVERIFY(model.has_value());
    const Json written = model->toJson();
    // The order is part of what is tested: keysOf() gives a sequence, so the same keys in another
    // order fail.
    const std::vector<std::string> loginKeys = {"info",        "proxy_domain", "balance",
                                                "inviter_url", "ip",           "pay_desk_url",
                                                "s",           "session_id",   "referral_url"};
    QCOMPARE(keysOf(written), loginKeys);
    const std::vector<std::string> infoKeys = {"email", "username", "pwd",        "ip_nums",
                                               "areas", "level",    "total_money"};
    QCOMPARE(keysOf(written["info"]), infoKeys);
    // Compares two optionals, so the record read back must exist and be equal to the first.
    QCOMPARE(LoginModel::fromJson(written), model);
  }

  void emptyLoginModelWritesNulls() {
    const Json written = LoginModel{}.toJson();
    // Absent members are written as null and not left out, so the set of keys does not depend on
    // the content.
    QCOMPARE(written.dump(),
             std::string(
                 R"({"info":null,"proxy_domain":null,"balance":null,)"
                 R"("inviter_url":null,"ip":null,"pay_desk_url":null,"s":null,"session_id":null,)"
                 R"("referral_url":null})"));
    // Read back, the nulls are absent members again, and a record with nothing in it is still
    // valid.
    QCOMPARE(LoginModel::fromJson(written), LoginModel{});
  }

  // Each row changes one member of a valid record: a JSON pointer and the new value as JSON,
  // or an empty value to remove the member.
  void loginModelRejects_data() {
    addChangeColumns();
    QTest::newRow("info without pwd") << "/info/pwd"
                                      << "";
    QTest::newRow("info without username") << "/info/username"
                                           << "";
    QTest::newRow("ip_nums as text") << "/info/ip_nums"
                                     << R"("3")";
    QTest::newRow("ip_nums as real") << "/info/ip_nums"
                                     << "3.5";
    QTest::newRow("total_money as text") << "/info/total_money"
                                         << R"("12")";
    QTest::newRow("balance as real") << "/balance"
                                     << "1.5";
    QTest::newRow("session_id as number") << "/session_id"
                                          << "7";
    QTest::newRow("info as list") << "/info"
                                  << "[]";
    QTest::newRow("proxy_domain id as text") << "/proxy_domain/id"
                                             << R"("1")";
  }

  // The reader reports a refusal as an empty optional, which the negation checks for.
  void loginModelRejects() { QVERIFY(!LoginModel::fromJson(changedRow(fullLoginJson()))); }

  void loginModelAcceptsAbsentOptionals() {
    // Mixes the two forms of absence: "areas" and "balance" are null, while "proxy_domain",
    // "level" and others are missing. An empty "email" is still a valid text.
    const auto model = LoginModel::fromJson(Json::parse(
        R"({"info": {"email": "", "username": "u", "pwd": "p", "ip_nums": 0, "areas": null},)"
        R"( "balance": null})"));
    QVERIFY(model.has_value());
    QVERIFY(!model->info->areas.has_value());
    QVERIFY(!model->proxy_domain.has_value());
    QVERIFY(!model->balance.has_value());
  }

  void proxyModelUpperCasesCountryAndWritesSelectionLast() {
    auto model = ProxyModel::fromJson(proxyJson());
    QVERIFY(model.has_value());
    // The reader changes "us" to "US", so the written record differs from the received one at this
    // point.
    QCOMPARE(model->country, QStringLiteral("US"));
    QCOMPARE(model->isSelected, false);
    // Set by hand, as the reader leaves it false. This makes the written value distinguishable
    // from the default.
    model->isSelected = true;
    const std::vector<std::string> keys = {"index",        "name",       "zone",
                                           "country",      "state",      "city",
                                           "asn",          "proxy_url",  "proxy_server_region",
                                           "session_time", "ip_type",    "port",
                                           "multiply",     "open_ports", "isSelected"};
    const Json written = model->toJson();
    QCOMPARE(keysOf(written), keys);
    QCOMPARE(written["isSelected"], Json(true));
    // The ports stay texts in a list and are not turned into numbers.
    QCOMPARE(written["open_ports"], Json::parse(R"(["12000","12001"])"));
  }

  void proxyModelIgnoresStoredSelection() {
    Json json = proxyJson();
    // A stored true must be ignored: the selection belongs to the running App and starts as false
    // after each read.
    json["isSelected"] = true;
    QCOMPARE(ProxyModel::fromJson(json)->isSelected, false);
  }

  void proxyModelRejects_data() {
    addChangeColumns();
    QTest::newRow("no index") << "/index"
                              << "";
    QTest::newRow("no state") << "/state"
                              << "";
    QTest::newRow("port as text") << "/port"
                                  << R"("12000")";
    QTest::newRow("open_ports as text") << "/open_ports"
                                        << R"("12000")";
    QTest::newRow("country as number") << "/country"
                                       << "1";
  }

  void proxyModelRejects() { QVERIFY(!ProxyModel::fromJson(changedRow(proxyJson()))); }

  void proxyModelWithoutOptionalsWritesNulls() {
    Json json = proxyJson();
    // Removes four optional members at once, and the record must still be accepted.
    for (const char* key : {"country", "proxy_url", "proxy_server_region", "open_ports"}) {
      json.erase(key);
    }
    const auto model = ProxyModel::fromJson(json);
    QVERIFY(model.has_value());
    // Here too an absent member keeps its key in the written record, with null as its value.
    QCOMPARE(model->toJson()["open_ports"], Json(nullptr));
    QCOMPARE(model->toJson()["country"], Json(nullptr));
  }

  // The flag arrives as text, and only "true" forces the update. An absent member or another text
  // such as "yes" counts as not forced.
  void updateModelForceFlag_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("forced");
    QTest::newRow("true") << R"({"force_update": "true"})" << true;
    QTest::newRow("false") << R"({"force_update": "false"})" << false;
    QTest::newRow("absent") << R"({})" << false;
    QTest::newRow("other text") << R"({"force_update": "yes"})" << false;
  }

  void updateModelForceFlag() {
    QFETCH(QString, json);
    QFETCH(bool, forced);
    const auto model = UpdateModel::fromJson(Json::parse(json.toStdString()));
    QVERIFY(model.has_value());
    QCOMPARE(model->isForced(), forced);
  }

  void updateModelKeyOrder() {
    // Gives three of the eight members, and not in the order in which they are written.
    const auto model = UpdateModel::fromJson(
        Json::parse("{\"version\": 7, \"desc\": \"<b>x</b>\", \"down_url\": \"https://d\"}"));
    QVERIFY(model.has_value());
    QCOMPARE(model->version, 7);
    const std::vector<std::string> keys = {"desc",         "down_url",      "force_update",
                                           "show_version", "version",       "download_path",
                                           "exec_type",    "website_domain"};
    // All eight keys appear, in the writer's own order and not in that of the input.
    QCOMPARE(keysOf(model->toJson()), keys);
    // A version given as text is refused, not converted to 7.
    QVERIFY(!UpdateModel::fromJson(Json::parse(R"({"version": "7"})")).has_value());
  }

  void areaModelDerivesFlagAndWritesTwoKeys() {
    const auto area = AreaModel::fromJson(Json::parse(R"({"name": "US", "en_name": "America"})"));
    QVERIFY(area.has_value());
    // The flag is the name in lower case, "US" giving "us". It can be derived again on reading, so
    // the writer leaves it out.
    QCOMPARE(area->flag, QStringLiteral("us"));
    QCOMPARE(area->toJson().dump(), std::string(R"({"en_name":"America","name":"US"})"));
    QCOMPARE(AreaModel::random().flag, QStringLiteral("peer"));
  }

  void areaListKeepsOrderAndSkipsNonCountries() {
    const auto areas = AreaModel::listFromJson(
        Json::parse(R"([{"en_name": "B", "name": "BB"}, {"en_name": 1}, "x",)"
                    R"( {"en_name": "A", "name": "AA"}])"));
    QCOMPARE(areas.size(), size_t(2));
    QCOMPARE(areas[0].name, QStringLiteral("BB"));
    QCOMPARE(areas[1].name, QStringLiteral("AA"));
  }

  void languageModelRoundTrip() {
    // Selected on purpose, so that the false read back below shows that the selection was not
    // written.
    const LanguageModel chinese{QStringLiteral("繁體中文"), "zh", "tw", true};
    const Json written = chinese.toJson();
    QCOMPARE(written.dump(),
             std::string(R"({"name":"繁體中文","languageCode":"zh","countryCode":"tw"})"));
    const auto read = LanguageModel::fromJson(written);
    QVERIFY(read.has_value());
    QCOMPARE(read->isSelected, false);  // never stored
    QCOMPARE(read->languageCode, QStringLiteral("zh"));
    // The country code is required: a record with only a name and a language code is refused.
    QVERIFY(!LanguageModel::fromJson(Json::parse(R"({"name":"x","languageCode":"en"})")));
  }

  // Each record that is read and written, filled in full: the exact text written (every key, in
  // order) and the same record read back from it. ParamGuideModel is written only; see below.
  void everyRecordWritesItsKeysInOrderAndReadsBack_data() {
    QTest::addColumn<RecordWriter>("writer");
    QTest::addColumn<QString>("expected");
    QTest::newRow("LoginInfoModel")
        << writeAndReadBack(filledLoginInfo())
        << R"({"email":"a@b.c","username":"user1","pwd":"ZW5j","ip_nums":3,"areas":"us",)"
           R"("level":2,"total_money":12.5})";
    QTest::newRow("ProxyDomainModel")
        << writeAndReadBack(filledProxyDomain())
        << R"({"id":1,"uid":2,"username":"user1","status":1,"expire_time":100,"create_time":50,)"
           R"("common_continent":"c:1","us_continent":"us:1","sg_continent":"sg:1",)"
           R"("de_continent":"de:1","type":"http"})";
    const LoginModel login{filledLoginInfo(),   filledProxyDomain(),       2048,
                           QStringLiteral("i"), QStringLiteral("1.2.3.4"), QStringLiteral("pay"),
                           QStringLiteral("x"), QStringLiteral("sess"),    QStringLiteral("r")};
    QTest::newRow("LoginModel")
        << writeAndReadBack(login)
        << R"({"info":{"email":"a@b.c","username":"user1","pwd":"ZW5j","ip_nums":3,"areas":"us",)"
           R"("level":2,"total_money":12.5},"proxy_domain":{"id":1,"uid":2,"username":"user1",)"
           R"("status":1,"expire_time":100,"create_time":50,"common_continent":"c:1",)"
           R"("us_continent":"us:1","sg_continent":"sg:1","de_continent":"de:1","type":"http"},)"
           R"("balance":2048,"inviter_url":"i","ip":"1.2.3.4","pay_desk_url":"pay","s":"x",)"
           R"("session_id":"sess","referral_url":"r"})";
    const ProxyModel proxy{3,
                           "p",
                           "qor",
                           QStringLiteral("US"),
                           "ny",
                           "nyc",
                           "7",
                           QStringLiteral("u"),
                           QStringLiteral("Common"),
                           10,
                           2,
                           12000,
                           3,
                           Json::parse(R"(["12000"])"),
                           true};
    ProxyModel proxyReadBack = proxy;
    proxyReadBack.isSelected = false;  // the selection is written, never read
    QTest::newRow("ProxyModel")
        << writeAndReadBack(proxy, proxyReadBack)
        << R"({"index":3,"name":"p","zone":"qor","country":"US","state":"ny","city":"nyc",)"
           R"("asn":"7","proxy_url":"u","proxy_server_region":"Common","session_time":10,)"
           R"("ip_type":2,"port":12000,"multiply":3,"open_ports":["12000"],"isSelected":true})";
    QTest::newRow("AreaModel") << writeAndReadBack(AreaModel{"America", "us", "US"})
                               << R"({"en_name":"America","name":"US"})";
    QTest::newRow("LanguageModel")
        << writeAndReadBack(LanguageModel{"English", "en", "us"})
        << R"({"name":"English","languageCode":"en","countryCode":"us"})";
    const UpdateModel update{QStringLiteral("<b>x</b>"),
                             QStringLiteral("d"),
                             QStringLiteral("true"),
                             QStringLiteral("1.2"),
                             7,
                             QStringLiteral("p"),
                             QStringLiteral("deb"),
                             QStringLiteral("w")};
    QTest::newRow("UpdateModel")
        << writeAndReadBack(update)
        << R"({"desc":"<b>x</b>","down_url":"d","force_update":"true","show_version":"1.2",)"
           R"("version":7,"download_path":"p","exec_type":"deb","website_domain":"w"})";
  }

  void everyRecordWritesItsKeysInOrderAndReadsBack() {
    QFETCH(RecordWriter, writer);
    QFETCH(QString, expected);
    // Writes and reads in one call. The text is compared first, so a wrong key or order is shown
    // in full before the result of reading back is checked.
    const WrittenRecord written = writer();
    QCOMPARE(QString::fromStdString(written.text), expected);
    QVERIFY(written.readBackEqual);
  }

  void paramGuideModelKeyOrder() {
    // Filled by position. The written text has the four keys in the same order.
    const ParamGuideModel row{"index", "int", true, "index of the proxy"};
    QCOMPARE(row.toJson().dump(), std::string(R"({"name":"index","type":"int","required":true,)"
                                              R"("explanation":"index of the proxy"})"));
  }
};

// The records need neither an event loop nor an application object, so none is created.
QTEST_APPLESS_MAIN(ModelTest)
#include "tst_model.moc"
