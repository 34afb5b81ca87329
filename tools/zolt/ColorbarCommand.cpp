// zolt colorbar: loads the colour scale plug-in the way a panel does, sets its
// rules and properties through its methods and Qt properties, renders it
// offscreen to a PNG picture and prints the colours it gives for values.
#include "ZoltCommand.h"

#include "ColorScale.h"

#include <QImage>
#include <QRegularExpression>
#include <QSize>
#include <QTextStream>

#include <cmath>

namespace
{
int colorbar(const QStringList &args);

const ZoltCommand command("colorbar",
                          "render the colour scale plug-in offscreen and convert values to colours",
                          "colorbar [--rule VALUE=COLOUR]... [--log] [--vertical] [--labels] [--size WxH] "
                          "[--out FILE.png] [--convert VALUE]...",
                          "zolt colorbar --rule 0=green --rule 100=red --labels --size 400x60 --out bar.png",
                          colorbar);

const char *const usageText =
    "usage: zolt colorbar [--rule VALUE=COLOUR]... [--log] [--vertical] [--labels] [--size WxH]\n"
    "                     [--out FILE.png] [--convert VALUE]...\n"
    "  --rule VALUE=COLOUR  a rule of the scale; COLOUR is a Qt colour name (green,\n"
    "                       darkBlue), a web colour name (orange), #rrggbb, or\n"
    "                       {r,g,b} / {r,g,b,a}. Without rules: 0=green 100=red\n"
    "                       (1=green 100=red with --log)\n"
    "  --log                logarithmic scale\n"
    "  --vertical           vertical bar (default size 80x400, else 400x60)\n"
    "  --labels             value labels along the bar\n"
    "  --size WxH           picture size in pixels, 10 to 10000 each\n"
    "  --out FILE.png       write the rendered bar as a PNG picture\n"
    "  --convert VALUE      print VALUE and the colour the scale gives for it, one line\n"
    "                       each: 50 {255,255,0}\n"
    "Exit status 0 when done, 1 when the plug-in or the picture fails, 2 for a usage\n"
    "mistake (a colour name that does not exist is one).\n";

constexpr int maxSide = 10000;

// The text as typed is kept for messages and the value text is what the scale gets; the number
// serves the checks made here, for duplicates and for a logarithmic scale.
struct Rule {
    QString text;
    QString valueText;
    double value;
    QString colorText;
};

struct Options {
    QList<Rule> rules;
    bool logarithmic = false;
    bool vertical = false;
    bool labels = false;
    // A default QSize is invalid, which marks a size not given; parseArguments then picks one.
    QSize size;
    QString out;
    QStringList converts;
};

// Returns the status so that a caller can report and leave in one statement. Mistakes found by
// parseArguments do not pass here, as they also print the usage text.
int fail(const QString &message, int status = 1)
{
    QTextStream(stderr) << "zolt colorbar: " << message << "\n";
    return status;
}

// Returns an empty text on success, else the problem.
QString parseArguments(const QStringList &args, Options &options)
{
    for (int i = 0; i < args.count(); ++i) {
        const QString &arg = args.at(i);
        // Tested once for the four options with a value, so the ++i in their branches cannot run
        // past the end.
        const bool takesValue = arg == QLatin1String("--rule") || arg == QLatin1String("--size") ||
                                arg == QLatin1String("--out") || arg == QLatin1String("--convert");
        if (takesValue && i + 1 >= args.count())
            return QStringLiteral("%1 needs a value").arg(arg);
        if (arg == QLatin1String("--rule")) {
            const QString text = args.at(++i);
            // Split at the first equals sign: "50={255,255,0}" gives the value 50 and the colour
            // {255,255,0}. A text starting with the sign gives an empty value, refused below as
            // not a number.
            const int eq = text.indexOf(QLatin1Char('='));
            if (eq < 0)
                return QStringLiteral("--rule %1: expected VALUE=COLOUR").arg(text);
            Rule rule{text, text.left(eq).trimmed(), 0.0, text.mid(eq + 1).trimmed()};
            bool ok = false;
            rule.value = rule.valueText.toDouble(&ok);
            if (!ok || !std::isfinite(rule.value))
                return QStringLiteral("--rule %1: '%2' is not a finite number").arg(text, rule.valueText);
            if (rule.colorText.isEmpty())
                return QStringLiteral("--rule %1: colour missing").arg(text);
            // The host hands the plug-in a colour only for a text it reads as one.
            if (!ExternWidgetHost::colorFromText(rule.colorText).isValid())
                return QStringLiteral(
                           "--rule %1: no colour is named %2 (a Qt or web colour name such as "
                           "green, darkBlue or orange, #rrggbb, or {r,g,b} / {r,g,b,a} from 0 to 255)")
                    .arg(text, rule.colorText);
            for (const Rule &other : options.rules) {
                // Compared as numbers, not as texts: 1=red after 1.0=green is refused.
                if (other.value == rule.value)
                    return QStringLiteral("--rule %1: value already given by --rule %2")
                        .arg(text, other.text);
            }
            options.rules.append(rule);
        } else if (arg == QLatin1String("--log")) {
            options.logarithmic = true;
        } else if (arg == QLatin1String("--vertical")) {
            options.vertical = true;
        } else if (arg == QLatin1String("--labels")) {
            options.labels = true;
        } else if (arg == QLatin1String("--size")) {
            // At most six digits a side keeps toInt within range. A text that does not match gives
            // 0 for both sides and falls to the same range check, so 5x60, 400x and 20000x60 all
            // end in one message.
            static const QRegularExpression sizePattern(QStringLiteral("^(\\d{1,6})x(\\d{1,6})$"));
            const QString text = args.at(++i);
            const QRegularExpressionMatch m = sizePattern.match(text);
            const int w = m.hasMatch() ? m.captured(1).toInt() : 0;
            const int h = m.hasMatch() ? m.captured(2).toInt() : 0;
            if (w < 10 || h < 10 || w > maxSide || h > maxSide)
                return QStringLiteral(
                           "--size %1: expected WxH with 10 to %2 pixels each (for example 400x60)")
                    .arg(text, QString::number(maxSide));
            options.size = QSize(w, h);
        } else if (arg == QLatin1String("--out")) {
            options.out = args.at(++i);
            if (options.out.isEmpty())
                return QStringLiteral("--out needs a file name");
        } else if (arg == QLatin1String("--convert")) {
            // Not checked here: the text goes to the scale as typed, and a failed conversion ends
            // the run with status 1, not 2.
            options.converts.append(args.at(++i));
        } else {
            return QStringLiteral("unknown argument '%1'").arg(arg);
        }
    }
    if (options.out.isEmpty() && options.converts.isEmpty())
        return QStringLiteral("nothing to do: give --out FILE.png or --convert VALUE");
    // Chosen after the loop, so --vertical counts wherever it stands among the arguments.
    if (!options.size.isValid())
        options.size = options.vertical ? QSize(80, 400) : QSize(400, 60);
    if (options.rules.isEmpty()) {
        // A logarithm needs a value above 0, hence the lower end 1 with --log. The default rules
        // take the same form as typed ones, so a message can name them, as in "0=green".
        const QString low = options.logarithmic ? QStringLiteral("1") : QStringLiteral("0");
        options.rules.append(
            Rule{low + QStringLiteral("=green"), low, low.toDouble(), QStringLiteral("green")});
        options.rules.append(
            Rule{QStringLiteral("100=red"), QStringLiteral("100"), 100.0, QStringLiteral("red")});
    }
    return QString();
}

// Arguments are checked in full before the plug-in is loaded. From there the order matters: open
// with its properties, clear, add the rules, then convert and render, which depend on them.
int colorbar(const QStringList &args)
{
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        QTextStream(stdout) << usageText;
        return 0;
    }
    Options options;
    const QString problem = parseArguments(args, options);
    if (!problem.isEmpty()) {
        QTextStream(stderr) << "zolt colorbar: " << problem << "\n" << usageText;
        return 2;
    }

    ColorScale scale;
    QString error;
    if (!scale.open(options.size, options.logarithmic, options.vertical, options.labels, error))
        return fail(error);
    // Leaves only the rules given here on the scale, whatever it started with.
    if (!scale.clearRules(error))
        return fail(QStringLiteral("clearRules: %1").arg(error));
    for (const Rule &rule : options.rules) {
        bool added = false;
        if (!scale.addRule(rule.valueText, rule.colorText, added, error))
            return fail(QStringLiteral("--rule %1: %2").arg(rule.text, error));
        // error covers a call that failed, added the scale's own answer. The value is looked at
        // only after a refusal, to give a closer reason: --rule 0=green with --log, once refused,
        // gets the message about values above 0.
        if (!added) {
            if (options.logarithmic && rule.value <= 0.0)
                return fail(QStringLiteral("--rule %1: a logarithmic scale takes only values above 0")
                                .arg(rule.text));
            return fail(QStringLiteral("--rule %1: refused by the colour scale").arg(rule.text));
        }
    }

    // Collected first and printed at the end, so a conversion or picture that fails leaves nothing
    // on standard output.
    QStringList lines;
    for (const QString &valueText : options.converts) {
        QVariant colour;
        if (!scale.convert(valueText, colour, error))
            return fail(QStringLiteral("--convert %1: %2").arg(valueText, error));
        lines.append(QStringLiteral("%1 %2").arg(valueText, ExternWidgetHost::resultToText(colour)));
    }

    // Saved before the lines are printed; the && skips rendering when no picture was asked for.
    if (!options.out.isEmpty() && !scale.render().save(options.out, "PNG"))
        return fail(QStringLiteral("cannot write %1").arg(options.out));
    QTextStream out(stdout);
    for (const QString &line : lines)
        out << line << "\n";
    return 0;
}
} // namespace
