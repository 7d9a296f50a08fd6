/*
 * Checks ConnectionString::parse and the two masking helpers. parse splits text into key=value
 * pairs, and value() and contains() then look keys up without regard to case. masked() rebuilds
 * the parsed text with password values starred, and the free function maskPasswords hides
 * passwords inside any message text. Every test is table-driven and runs each row under
 * SCOPED_TRACE, so a failure names its input. Malformed text must raise DatabaseError, and the
 * message must never contain the password marker Secret77.
 */
#include "platform/db/ConnectionString.h"

#include "platform/db/DatabaseError.h"

#include <gtest/gtest.h>

namespace dc {
namespace {

// One lookup row: the raw text, the key to ask for, and the expected value. An absent key expects
// an empty string, as the PWD row and the empty-text row show.
struct ValueCase
{
    const char* text;
    const char* key;
    const char* expected;
};

TEST(ConnectionString, ReadsValuesByKeyWithoutRegardToCase)
{
    // The rows trim spaces around keys and values and match a key written with two inner spaces
    // against one written with one. They keep ';' and '=' inside a quoted value and read a doubled
    // single quote as one quote ('it''s' gives it's). Empty segments between semicolons are
    // skipped, and a repeated key yields its last value. PWD is not treated as another name for
    // Password here.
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
    // value() returns empty both for an empty value and for an absent key, so contains() is what
    // tells them apart. provider() gives an empty string when no Provider key exists.
    const ConnectionString s = ConnectionString::parse(QStringLiteral("Initial Catalog="));
    EXPECT_TRUE(s.contains(QStringLiteral("initial catalog")));
    EXPECT_FALSE(s.contains(QStringLiteral("Provider")));
    EXPECT_EQ(s.provider(), QString());
}

TEST(ConnectionString, MalformedTextFailsWithoutEchoingThePassword)
{
    // Each row is malformed in its own way: a key without '=', an empty key, an unclosed quote,
    // text after a closing quote, and a bare word between pairs. The password marker sits where a
    // careless message could echo it.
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
            // ADD_FAILURE, not FAIL, so the loop goes on to the remaining rows after a case that
            // wrongly parses.
            ADD_FAILURE() << "parsed without error";
        } catch (const DatabaseError& e) {
            EXPECT_FALSE(e.text().contains(QLatin1String("Secret77"))) << e.text().toStdString();
        }
    }
}

TEST(ConnectionString, MaskedHidesEveryPasswordAndKeepsTheRest)
{
    // Any key named Password or PWD, in any case and with spaces around '=', is masked, and so is
    // a longer key ending in Password. Quotes and spacing stay as written. An empty password stays
    // empty, and strings with no password come back unchanged.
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

// known lists password values the caller already has, which maskPasswords also hides where they
// stand as whole words.
struct MaskCase
{
    const char* text;
    QStringList known;
    const char* expected;
};

// A password may be as short as "00": the rule hides values that stand as passwords, never
// digits or letters that merely look like one.
TEST(MaskPasswords, HidesOnlyWhatStandsAsAPasswordAndKeepsTheRestOfTheMessage)
{
    // A known value such as "00" is starred only after a password key, never inside "linha 00" or
    // "1002". A bare value ends at ';', at the quote or parenthesis that closes the surrounding
    // string, or at a newline. Quoted and braced values, with their '' and }} escapes, collapse to
    // one *** inside their delimiters. NewPassword counts as a password key while "passwords" does
    // not. A known word is hidden only when it stands alone, and an empty known entry matches
    // nothing.
    const MaskCase cases[] = {
        {"Erro 1002 na linha 00; Password=00", {"00"}, "Erro 1002 na linha 00; Password=***"},
        {"'Pwd=00;Data Source=C:\\1002.db' recusada",
         {"00"},
         "'Pwd=***;Data Source=C:\\1002.db' recusada"},
        // A bare value ends where the quoted connection string around it ends.
        {"Login falhou: 'Provider=SQLOLEDB.1;Password=segredo' (18456)",
         {},
         "Login falhou: 'Provider=SQLOLEDB.1;Password=***' (18456)"},
        {"Falha: \"Provider=SQLite;PASSWORD=x y\" recusada",
         {},
         "Falha: \"Provider=SQLite;PASSWORD=***\" recusada"},
        {"can't log in: Password=ab'cd;x", {}, "can't log in: Password=***;x"},
        {"Recusada (Provider=SQLite;Pwd=00) às 10:02",
         {"00"},
         "Recusada (Provider=SQLite;Pwd=***) às 10:02"},
        {"PWD = 'a;b''c';UID=x", {}, "PWD = '***';UID=x"},
        {"DRIVER={FreeTDS};SERVER=s;PWD={p;w}}d};UID=sa",
         {},
         "DRIVER={FreeTDS};SERVER=s;PWD={***};UID=sa"},
        {"pwd=abc\nlinha 2", {}, "pwd=***\nlinha 2"},
        // Found by fuzzing: an unclosed quote ends with its line, and a password whose own
        // quote sits where a quoted string seemed to close is still hidden.
        {"Password=\"a=b\nlinha 2 Password=\"segredo\"",
         {},
         "Password=\"***\nlinha 2 Password=\"***\""},
        {"falhou: 'Provider=X;Password='segredo'", {}, "falhou: 'Provider=X;Password='***'"},
        {"NewPassword=q1;passwords=3;Password=", {}, "NewPassword=***;passwords=3;Password="},
        // A driver that echoes the connection's own password as a word of its own.
        {"login for pdv with Kx9-77 refused", {"Kx9-77"}, "login for pdv with *** refused"},
        {"pedido 12Kx9-77 e Kx9-77x", {"Kx9-77"}, "pedido 12Kx9-77 e Kx9-77x"},
        {"Erro 1002: 00", {"00", ""}, "Erro 1002: 00"},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(maskPasswords(QString::fromUtf8(c.text), c.known), QString::fromUtf8(c.expected));
    }
}

} // namespace
} // namespace dc
