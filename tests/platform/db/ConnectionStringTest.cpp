#include "platform/db/ConnectionString.h"

#include "platform/db/DatabaseError.h"

#include <gtest/gtest.h>

namespace dc {
namespace {

struct ValueCase
{
    const char* text;
    const char* key;
    const char* expected;
};

TEST(ConnectionString, ReadsValuesByKeyWithoutRegardToCase)
{
    const ValueCase cases[] = {
        {"Provider=SQLite;Data Source=/var/pdv/sale.db", "data source", "/var/pdv/sale.db"},
        {"  provider = SQLite ; DATA SOURCE=x", "Provider", "SQLite"},
        {"Data  Source = x ", "Data Source", "x"},
        {"Password=\"a;b=c\";User ID=sa", "password", "a;b=c"},
        {"Password=\"a;b=c\";User ID=sa", "User ID", "sa"},
        {"Password='it''s';", "PWD", ""},
        {"Password='it''s';", "Password", "it's"},
        {"Data Source= \"/pdv/my sale.db\" ;", "Data Source", "/pdv/my sale.db"},
        {";;Provider=SQLite;;", "Provider", "SQLite"},
        {"Data Source=first;Data Source=second", "Data Source", "second"},
        {"Initial Catalog=", "Initial Catalog", ""},
        {"", "Provider", ""},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.text);
        const ConnectionString s = ConnectionString::parse(QString::fromUtf8(c.text));
        EXPECT_EQ(s.value(QString::fromUtf8(c.key)), QString::fromUtf8(c.expected));
    }
    const ConnectionString s = ConnectionString::parse(QStringLiteral("Initial Catalog="));
    EXPECT_TRUE(s.contains(QStringLiteral("initial catalog")));
    EXPECT_FALSE(s.contains(QStringLiteral("Provider")));
    EXPECT_EQ(s.provider(), QString());
}

TEST(ConnectionString, MalformedTextFailsWithoutEchoingThePassword)
{
    const char* cases[] = {
        "Provider=SQLite;Password",
        "=Secret77",
        "Password=\"Secret77",
        "Password='Secret77' Secret77",
        "Password=x;Secret77;User ID=sa",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        try {
            ConnectionString::parse(QString::fromUtf8(text));
            ADD_FAILURE() << "parsed without error";
        } catch (const DatabaseError& e) {
            EXPECT_FALSE(e.text().contains(QLatin1String("Secret77"))) << e.text().toStdString();
        }
    }
}

TEST(ConnectionString, MaskedHidesEveryPasswordAndKeepsTheRest)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Provider=SQLOLEDB.1;Password=s3cret;User ID=sa",
         "Provider=SQLOLEDB.1;Password=***;User ID=sa"},
        {"PWD='a;b';UID=x", "PWD='***';UID=x"},
        {"pwd = s3cret ;password=\"q\"", "pwd = *** ;password=\"***\""},
        {"Jet OLEDB:Database Password=zz", "Jet OLEDB:Database Password=***"},
        {"Provider=SQLite;Data Source=/a.db", "Provider=SQLite;Data Source=/a.db"},
        {"Password=;User ID=sa", "Password=;User ID=sa"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ConnectionString::parse(QString::fromUtf8(text)).masked(),
                  QString::fromUtf8(expected));
    }
}

} // namespace
} // namespace dc
