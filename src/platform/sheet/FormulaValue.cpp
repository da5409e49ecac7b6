/*
 * Reads a formula by recursive descent and computes it in the same pass, without building a tree.
 * One position moves forward through the text while expression, term, unary and primary call each
 * other from the loosest binding to the tightest. Operands travel as plain values or as areas of
 * cells not yet looked up, so that SUM can take a range whole while arithmetic needs one value.
 * Spreadsheet errors are ordinary results and travel on as values; text that cannot be read ends
 * the work with a SheetError.
 */
#include "platform/sheet/FormulaValue.h"

#include "platform/sheet/R1C1.h"
#include "platform/sheet/SheetError.h"

#include <QLocale>

#include <optional>
#include <vector>

namespace sheet {

namespace {

const ErrorValue divisionByZero{QStringLiteral("#DIV/0!")};
const ErrorValue wrongType{QStringLiteral("#VALUE!")};

// A range of cells, as SUM takes it; a single reference is a range of one cell.
struct Area {
    // Both corners are inclusive, and first is never below or to the right of last: area() sorts
    // them, and the loops in addToSum rely on it.
    CellAddress first;
    CellAddress last;
};
using Operand = std::variant<CellValue, Area>;

class Evaluator {
public:
    Evaluator(const QString& formula, const CellAddress& cell, const CellValues& values)
        : formula_(formula), text_(formula_), cell_(cell), values_(values)
    {
    }

    CellValue run()
    {
        if (!text_.startsWith(u'='))
            fail(QStringLiteral("it does not start with ="));
        position_ = 1;
        // The outermost operand may still be an area, so it is reduced here: "=R1C1" gives that
        // cell's value, "=R1C1:R2C1" gives #VALUE!.
        const CellValue value = scalar(expression());
        skipSpaces();
        // Anything left over was joined by no operator: "=1 2" is read up to the 1 and refused
        // from the 2 on.
        if (position_ < text_.size())
            fail(QStringLiteral("it cannot be read from \"%1\" on").arg(text_.mid(position_).toString()));
        return value;
    }

private:
    // Being noreturn lets quotedText end in a call to it without returning a value.
    [[noreturn]] void fail(const QString& why) const
    {
        throw SheetError(QStringLiteral("The formula \"%1\" cannot be computed: %2.").arg(formula_, why));
    }

    void skipSpaces()
    {
        while (position_ < text_.size() && text_[position_] == u' ')
            ++position_;
    }

    bool take(QChar c)
    {
        skipSpaces();
        if (position_ < text_.size() && text_[position_] == c) {
            ++position_;
            return true;
        }
        return false;
    }

    // A whole term is read before a sign is looked for, so * and / bind tighter: 2+3*4 adds 2 and
    // 12. Folding each result into left groups from the left, so 10-4-3 is 3.
    Operand expression()
    {
        Operand left = term();
        for (;;) {
            if (take(u'+'))
                left = arithmetic(left, term(), [](double a, double b) { return CellValue(a + b); });
            else if (take(u'-'))
                left = arithmetic(left, term(), [](double a, double b) { return CellValue(a - b); });
            else
                return left;
        }
    }

    Operand term()
    {
        Operand left = unary();
        for (;;) {
            if (take(u'*'))
                left = arithmetic(left, unary(), [](double a, double b) { return CellValue(a * b); });
            else if (take(u'/'))
                left = arithmetic(left, unary(), [](double a, double b) {
                    // Without this test the division would yield an infinity or NaN as a number.
                    // Negative zero also equals 0 and is caught.
                    return b == 0 ? CellValue(divisionByZero) : CellValue(a / b);
                });
            else
                return left;
        }
    }

    // It calls itself for its operand, so signs can be stacked: --3 is 0-(0-3), which is 3. Even a
    // plain + goes through arithmetic, which turns numeric text and flags into numbers.
    Operand unary()
    {
        if (take(u'-'))
            return arithmetic(CellValue(0.0), unary(), [](double a, double b) { return CellValue(a - b); });
        if (take(u'+'))
            return arithmetic(CellValue(0.0), unary(), [](double a, double b) { return CellValue(a + b); });
        return primary();
    }

    Operand primary()
    {
        skipSpaces();
        if (position_ >= text_.size())
            fail(QStringLiteral("it ends too soon"));
        const QChar c = text_[position_];
        if (take(u'(')) {
            const Operand inner = expression();
            if (!take(u')'))
                fail(QStringLiteral("a parenthesis is not closed"));
            return inner;
        }
        if (c == u'"')
            return CellValue(quotedText());
        if (c.isDigit() || c == u'.')
            return CellValue(number());
        // References are tried before functions. For a name such as SUM the position stays where
        // it was, so function() reads the name from its start.
        if (std::optional<R1C1Reference> reference = ReadR1C1Reference(text_, position_))
            return area(*reference);
        return function();
    }

    QString quotedText()
    {
        QString text;
        // The position starts on the opening quote and ends past the closing one. In "a""b" the
        // quote after a is followed by another, so one quote is added, both are passed and reading
        // goes on at b.
        for (++position_; position_ < text_.size(); ++position_) {
            if (text_[position_] == u'"') {
                if (position_ + 1 < text_.size() && text_[position_ + 1] == u'"') {
                    text += u'"';
                    ++position_;
                    continue;
                }
                ++position_;
                return text;
            }
            text += text_[position_];
        }
        fail(QStringLiteral("a quote is not closed"));
    }

    double number()
    {
        const qsizetype start = position_;
        // Dots are not counted here; the conversion below refuses 1.2.3 as a whole, and likewise
        // an exponent without digits such as 2E.
        while (position_ < text_.size() && (text_[position_].isDigit() || text_[position_] == u'.'))
            ++position_;
        if (position_ < text_.size() && text_[position_].toUpper() == u'E') {
            ++position_;
            if (position_ < text_.size() && (text_[position_] == u'+' || text_[position_] == u'-'))
                ++position_;
            while (position_ < text_.size() && text_[position_].isDigit())
                ++position_;
        }
        bool ok = false;
        const double value = QLocale::c().toDouble(text_.mid(start, position_ - start), &ok);
        if (!ok)
            fail(QStringLiteral("\"%1\" is not a number").arg(text_.mid(start, position_ - start).toString()));
        return value;
    }

    Operand area(const R1C1Reference& first)
    {
        if (first.wholeRows() || first.wholeColumns())
            fail(QStringLiteral("whole rows and columns are not summed here"));
        Area result{{ResolveRow(first.row, cell_.row), ResolveColumn(first.column, cell_.column)}, {}};
        result.last = result.first;
        if (take(u':')) {
            // Spaces are not skipped after the colon, so the second reference has to follow it
            // directly.
            const std::optional<R1C1Reference> second = ReadR1C1Reference(text_, position_);
            if (!second || second->wholeRows() || second->wholeColumns())
                fail(QStringLiteral("a range does not end in a cell"));
            const CellAddress end{ResolveRow(second->row, cell_.row), ResolveColumn(second->column, cell_.column)};
            // The corners may be written in any order: R5C1:R2C3 becomes rows 2 to 5 and columns 1
            // to 3.
            result = {{std::min(result.first.row, end.row), std::min(result.first.column, end.column)},
                      {std::max(result.first.row, end.row), std::max(result.first.column, end.column)}};
        }
        return result;
    }

    Operand function()
    {
        const qsizetype start = position_;
        while (position_ < text_.size() && text_[position_].isLetterOrNumber())
            ++position_;
        const QString name = text_.mid(start, position_ - start).toString().toUpper();
        if (name != QStringLiteral("SUM") || !take(u'('))
            fail(QStringLiteral("\"%1\" is not a function this sheet computes").arg(text_.mid(start).toString()));
        double sum = 0;
        std::optional<ErrorValue> error;
        // SUM() with nothing between the parentheses skips the loop and gives 0.
        if (!take(u')')) {
            do {
                addToSum(expression(), sum, error);
            } while (take(u','));
            if (!take(u')'))
                fail(QStringLiteral("SUM's parenthesis is not closed"));
        }
        // An error outweighs the sum, but only after all arguments are read, so a later syntax
        // error still throws.
        return error ? CellValue(*error) : CellValue(sum);
    }

    // Cells of an area count only when they hold a number; text, flags and empty cells are passed
    // over. A computed or literal operand is converted instead, so SUM("5") is 5 and SUM("x") is
    // #VALUE!. The first error met is kept in both cases.
    void addToSum(const Operand& operand, double& sum, std::optional<ErrorValue>& error) const
    {
        if (const auto* range = std::get_if<Area>(&operand)) {
            for (int row = range->first.row; row <= range->last.row; ++row)
                for (int column = range->first.column; column <= range->last.column; ++column) {
                    const CellValue value = values_({row, column});
                    if (const auto* number = std::get_if<double>(&value))
                        sum += *number;
                    else if (const auto* failed = std::get_if<ErrorValue>(&value); failed && !error)
                        error = *failed;
                }
            return;
        }
        const std::variant<double, ErrorValue> value = numberOf(std::get<CellValue>(operand));
        if (const auto* number = std::get_if<double>(&value))
            sum += *number;
        else if (!error)
            error = std::get<ErrorValue>(value);
    }

    // An empty cell becomes 0 here, so a formula that only refers to one shows 0 and not an empty
    // value.
    CellValue scalar(const Operand& operand) const
    {
        if (const auto* range = std::get_if<Area>(&operand)) {
            if (range->first != range->last)
                return wrongType;   // a range where one value belongs
            const CellValue value = values_(range->first);
            return std::holds_alternative<EmptyValue>(value) ? CellValue(0.0) : value;
        }
        return std::get<CellValue>(operand);
    }

    // Expects a value already reduced by scalar or never an area. Text is converted with a decimal
    // point whatever the user's locale, with spaces around it ignored; text that is no number
    // gives #VALUE!.
    std::variant<double, ErrorValue> numberOf(const CellValue& value) const
    {
        if (const auto* number = std::get_if<double>(&value))
            return *number;
        if (std::holds_alternative<EmptyValue>(value))
            return 0.0;
        if (const auto* flag = std::get_if<bool>(&value))
            return *flag ? 1.0 : 0.0;
        if (const auto* text = std::get_if<QString>(&value)) {
            bool ok = false;
            const double number = QLocale::c().toDouble(text->trimmed(), &ok);
            return ok ? std::variant<double, ErrorValue>(number) : wrongType;
        }
        return std::get<ErrorValue>(value);
    }

    // The left operand's error wins: 1/0+"x" gives #DIV/0!, not #VALUE!. The operation runs only
    // when both sides are numbers.
    template <typename Operation>
    Operand arithmetic(const Operand& left, const Operand& right, Operation operation) const
    {
        const std::variant<double, ErrorValue> a = numberOf(scalar(left));
        if (const auto* error = std::get_if<ErrorValue>(&a))
            return CellValue(*error);
        const std::variant<double, ErrorValue> b = numberOf(scalar(right));
        if (const auto* error = std::get_if<ErrorValue>(&b))
            return CellValue(*error);
        return operation(std::get<double>(a), std::get<double>(b));
    }

    QString formula_;
    // A view into formula_, so it has to be declared, and thereby initialised, after it.
    QStringView text_;
    CellAddress cell_;
    // Held by reference: the caller's function must outlive the evaluator.
    const CellValues& values_;
    qsizetype position_ = 0;
};

} // namespace

// The evaluator lives for this one call, so no position or state carries over between formulas.
CellValue EvaluateR1C1(const QString& formula, const CellAddress& cell, const CellValues& values)
{
    return Evaluator(formula, cell, values).run();
}

} // namespace sheet
