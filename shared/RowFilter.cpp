/*
 * Parses filter text into a list of conditions bound to column numbers and tests rows against
 * them. compile() walks the text once with a position, which its error messages report 1-based.
 * matches() compares each condition with the text MemoryTable::cellText gives, the same form the
 * index and asString() use.
 */
#include "RowFilter.h"

#include "MemoryTable.h"

namespace dc {

namespace {

// A field name may not begin with a digit; digits are allowed only after the first character.
bool isIdentifierStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace

// Each quote is doubled so that compile() reads it back as one: it's becomes 'it''s'.
QString RowFilter::quoted(const QString& value)
{
    QString text = value;
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

RowFilter RowFilter::compile(const QString& expression, const QHash<QString, int>& columns)
{
    RowFilter filter;
    std::vector<Condition>& conditions = filter.m_conditions;
    const qsizetype length = expression.size();
    qsizetype pos = 0;
    auto bad = [&](const QString& what) {
        throw TableError(
            QStringLiteral("filtro \"%1\": %2 na posição %3").arg(expression, what).arg(pos + 1));
    };
    auto skipSpaces = [&] {
        while (pos < length && expression.at(pos).isSpace())
            ++pos;
    };
    auto readIdentifier = [&]() -> QString {
        const qsizetype start = pos;
        if (pos < length && isIdentifierStart(expression.at(pos))) {
            while (pos < length && isIdentifierChar(expression.at(pos)))
                ++pos;
        }
        return expression.mid(start, pos - start);
    };

    skipSpaces();
    // Empty or all-space text gives no conditions, and matches() then accepts every row.
    if (pos == length)
        return filter; // an empty filter shows every row
    while (true) {
        skipSpaces();
        const QString field = readIdentifier();
        if (field.isEmpty())
            bad(QStringLiteral("esperava um nome de campo"));
        // Names are looked up exactly as written, so case must match. An unknown name fails
        // without a position.
        const int column = columns.value(field, -1);
        if (column < 0)
            throw TableError(
                QStringLiteral("filtro \"%1\": campo desconhecido %2").arg(expression, field));

        skipSpaces();
        bool equal = true;
        if (expression.mid(pos, 2) == QLatin1String("<>")) {
            equal = false;
            pos += 2;
        } else if (pos < length && expression.at(pos) == QLatin1Char('=')) {
            ++pos;
        } else {
            bad(QStringLiteral("esperava = ou <>"));
        }

        skipSpaces();
        if (pos >= length || expression.at(pos) != QLatin1Char('\''))
            bad(QStringLiteral("esperava um texto entre aspas"));
        const qsizetype literalStart = pos++;
        QString text;
        bool closed = false;
        // Inside a literal, two quotes stand for one quote, and a single quote ends the literal.
        while (pos < length) {
            const QChar c = expression.at(pos++);
            if (c != QLatin1Char('\'')) {
                text += c;
            } else if (pos < length && expression.at(pos) == QLatin1Char('\'')) {
                text += c;
                ++pos;
            } else {
                closed = true;
                break;
            }
        }
        if (!closed) {
            // Points the error at the opening quote rather than at the end of the text.
            pos = literalStart;
            bad(QStringLiteral("texto entre aspas sem fim"));
        }
        conditions.push_back(Condition{column, equal, text});

        skipSpaces();
        if (pos == length)
            break;
        const qsizetype keywordStart = pos;
        // The keyword is read as a whole identifier, so ANDB='y' fails here. A trailing AND fails
        // later, on the missing field name.
        const QString keyword = readIdentifier();
        if (keyword.compare(QLatin1String("AND"), Qt::CaseInsensitive) != 0) {
            pos = keywordStart;
            bad(QStringLiteral("esperava AND"));
        }
    }
    return filter;
}

bool RowFilter::matches(const FieldList& fields, const QVariantList& values) const
{
    // Every condition must hold, and the comparison is exact and case-sensitive. With A <> 'x', a
    // row whose A text is "x" is rejected and any other text passes.
    for (const Condition& c : m_conditions) {
        const bool same = MemoryTable::cellText(fields.at(c.column), values.at(c.column)) == c.text;
        if (same != c.equal)
            return false;
    }
    return true;
}

} // namespace dc
