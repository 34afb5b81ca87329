// The plug-in as the platform sees it: loaded through the widget host, its
// methods with their errors, its events.
#include "BaseExternWidget.h"
#include "ExternWidgetHost.h"
#include "ValueColorConverterWidget.h"
#include "WidgetProperties.h"
#include "ZoltValueColorConverter.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Widgets paint offscreen in every run, also when the test list is read at build
// time without the test environment (and so without a display).
const bool offscreen = [] {
    // Runs during static initialisation, before main() can create the application object that
    // reads this variable. A platform already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The value merely gives the constant an initialiser; setting the variable is what counts.
    return true;
}();

const QString pluginPath = QStringLiteral(ZOLT_LIB_DIR "/libZoltValueColorConverter.so");

// Values and colour texts of the rules, through the getRules method.
QPair<QVariantList, QVariantList> rulesOf(BaseExternWidget &ewo)
{
    // getRules has two output arguments and fills them in place, so the list must already hold two
    // entries of list type.
    QList<QVariant> values{QVariantList(), QVariantList()};
    QString error;
    // The error is not looked at. A refused call leaves the arguments as they were, so it would
    // read here as a plug-in without rules.
    ewo.invokeMethod("getRules", values, error);
    return {values.at(0).toList(), values.at(1).toList()};
}

// A plug-in object created through the host, placed in a panel.
struct Plugin {
    // Parent of the plug-in object and its widget, and so their owner. Members are destroyed in
    // reverse order: the host goes first and the panel then deletes both objects, so the plug-in's
    // code has to stay loaded beyond the life of the host.
    QWidget panel;
    // Belongs to the panel and is not deleted here. It is null when loading or creating failed.
    BaseExternWidget *ewo = nullptr;
    ExternWidgetHost host;
    Plugin()
    {
        QString error;
        // A fatal assertion returns from the function, which a constructor does not allow, so
        // failures are recorded with the non-fatal form and the host's error text.
        EXPECT_TRUE(host.load(pluginPath, error)) << error.toStdString();
        ewo = host.create(&panel, error);
        EXPECT_NE(ewo, nullptr) << error.toStdString();
    }
};
} // namespace

TEST(ExternWidgetHostTest, LoadsThePluginAndChecksItsVersion)
{
    ExternWidgetHost host;
    QString error;
    // Loads by bare name, while the Plugin fixture gives a full path. The host adds the lib prefix
    // and the .so ending, as the library path below shows.
    ASSERT_TRUE(host.load(QStringLiteral("ZoltValueColorConverter"), error)) << error.toStdString();
    EXPECT_EQ(host.getVersion(), QStringLiteral("4"));
    EXPECT_TRUE(host.getLibraryPath().endsWith("libZoltValueColorConverter.so"));

    QWidget panel;
    BaseExternWidget *ewo = host.create(&panel, error);
    ASSERT_NE(ewo, nullptr);
    // Object and widget are both direct children of the panel, so deleting the panel is enough to
    // remove them.
    EXPECT_EQ(ewo->parent(), &panel);
    EXPECT_EQ(ewo->widget()->parent(), &panel);
    // The cast compares meta-objects by address, so it succeeds when test and plug-in see the same
    // one for this class.
    EXPECT_NE(qobject_cast<ValueColorConverterWidget *>(ewo->widget()), nullptr);
    EXPECT_STREQ(ewo->metaObject()->className(), "ZoltValueColorConverter");
}

TEST(ExternWidgetHostTest, LoadErrors)
{
    // One case for each way loading fails: no library of that name, a library without the version
    // function, a file that is no library, and a plug-in built for another interface version.
    const struct {
        QString library;
        const char *message;
    } cases[] = {
        {QStringLiteral("NoSuchWidgetLibrary"), "widget library NoSuchWidgetLibrary not found"},
        {QStringLiteral(ZOLT_LIB_DIR "/libZoltEwoPlatform.so"),
         "is not a widget plug-in: getVersionString missing"},
        {QStringLiteral(ZOLT_SOURCE_DIR "/README.md"), "cannot load widget library"},
        {QStringLiteral("ZoltTestPluginOldVersion"),
         "libZoltTestPluginOldVersion.so: widget interface version 3, expected 4"},
    };
    for (const auto &c : cases) {
        ExternWidgetHost host;
        QString error;
        EXPECT_FALSE(host.load(c.library, error));
        // Looks for a part of the text, since some messages also carry a path or further detail.
        EXPECT_TRUE(error.contains(QLatin1String(c.message))) << error.toStdString();
        EXPECT_FALSE(host.isLoaded());
        // After a failed load the host behaves as if load() had never been called: create() gives
        // null and replaces the earlier error with its own.
        EXPECT_EQ(host.create(nullptr, error), nullptr);
        EXPECT_EQ(error, QStringLiteral("no widget library loaded"));
    }
}

TEST(ExternWidgetHostTest, APluginThatCreatesNothingIsReported)
{
    ExternWidgetHost host;
    QString error;
    // Loading has to succeed here, version check included, so that the failure can come from
    // create() alone.
    ASSERT_TRUE(host.load(QStringLiteral("ZoltTestPluginNoWidget"), error)) << error.toStdString();
    QWidget panel;
    EXPECT_EQ(host.create(&panel, error), nullptr);
    // The message begins with the library's path, which depends on the build directory, so its end
    // is compared.
    EXPECT_TRUE(error.endsWith("libZoltTestPluginNoWidget.so: createExternWidget gave no widget"))
        << error.toStdString();
}

TEST(ExternWidgetHostTest, ColourTexts)
{
    // Braces take three or four components from 0 to 255, with spaces allowed; 256, -1, two or
    // five components give an invalid colour. Names follow Qt's global colours first: green is
    // 0,255,0, where the SVG name would give 0,128,0. Orange is not a global colour and has its
    // SVG value.
    const struct {
        const char *text;
        QColor color;
    } cases[] = {
        {"{1,2,3}", QColor(1, 2, 3)},    {" { 10 , 20 , 30 , 40 } ", QColor(10, 20, 30, 40)},
        {"green", QColor(0, 255, 0)},    {"darkBlue", QColor(Qt::darkBlue)},
        {"orange", QColor(255, 165, 0)}, {"#ff8000", QColor(255, 128, 0)},
        {"{256,0,0}", QColor()},         {"{1,2}", QColor()},
        {"{1,2,3,4,5}", QColor()},       {"{-1,2,3}", QColor()},
        {"nonsense", QColor()},          {"", QColor()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExternWidgetHost::colorFromText(QLatin1String(c.text)), c.color) << c.text;
    // Alpha is written when the colour is not opaque, so 255 is left out and 128 appears as a
    // fourth component.
    EXPECT_EQ(ExternWidgetHost::colorToText(QColor(1, 2, 3)), QStringLiteral("{1,2,3}"));
    EXPECT_EQ(ExternWidgetHost::colorToText(QColor(1, 2, 3, 128)), QStringLiteral("{1,2,3,128}"));
}

TEST(ZoltValueColorConverterTest, Declarations)
{
    Plugin p;
    BaseExternWidget &ewo = *p.ewo;
    // Both lists are compared as exact texts and in order, so a changed parameter name or a moved
    // declaration fails as well.
    EXPECT_EQ(ewo.signalList(), (QStringList{"mouseDown(int button, int x, int y)",
                                             "mouseDoubleClick(int button, int x, int y)"}));
    EXPECT_EQ(ewo.methodList(), (QStringList{"void clearRules()", "bool addRule(float value, string color)",
                                             "bool removeRule(float value)", "string convert(float value)",
                                             "int getRules(dyn_float &dfValues, dyn_string &dsColors)"}));
    QList<ExternType> types;
    EXPECT_TRUE(ewo.signalInterface("mouseDoubleClick", types));
    EXPECT_EQ(types, (QList<ExternType>{ExternType(QMetaType::Int), ExternType(QMetaType::Int),
                                        ExternType(QMetaType::Int)}));
    // A name that is not declared is reported by the return value.
    EXPECT_FALSE(ewo.signalInterface("mouseUp", types));

    // Names are case sensitive, so Convert is unknown. getRules and clearRules are listed as
    // methods yet have no interface here, and the call reports them as not known.
    const struct {
        const char *name;
        bool known;
        ExternType returnType;
        QList<ExternType> argumentTypes;
    } cases[] = {
        {"addRule",
         true,
         ExternType(QMetaType::Bool),
         {ExternType(QMetaType::Double), ExternType(QMetaType::QColor)}},
        {"convert", true, ExternType(QMetaType::QColor), {ExternType(QMetaType::Double)}},
        {"Convert", false, ExternType(QMetaType::User), {ExternType(QMetaType::QChar)}},
        {"getRules", false, ExternType(QMetaType::User), {ExternType(QMetaType::QChar)}},
        {"clearRules", false, ExternType(QMetaType::User), {ExternType(QMetaType::QChar)}},
    };
    for (const auto &c : cases) {
        // Starts from types that no method here uses. The cases that are not known expect these
        // same values back, which proves that a false result leaves both outputs untouched.
        ExternType returnType = ExternType(QMetaType::User);
        QList<ExternType> argumentTypes{ExternType(QMetaType::QChar)};
        EXPECT_EQ(ewo.methodInterface(c.name, returnType, argumentTypes), c.known) << c.name;
        EXPECT_EQ(returnType, c.returnType) << c.name;
        EXPECT_EQ(argumentTypes, c.argumentTypes) << c.name;
    }
}

TEST(ZoltValueColorConverterTest, Methods)
{
    // Result of a call refused for its arguments, even for convert, which otherwise returns a
    // colour. An unknown method gives an invalid QVariant instead.
    const QVariant no(false);
    const struct {
        const char *name;
        QList<QVariant> arguments;
        // For addRule, false with an empty error is no failure: the value already had a rule and
        // its colour was replaced. Adding blue with alpha 128 at 100 returns false, and the rules
        // afterwards are still 0 and 100, the second one recoloured.
        QVariant result;
        QString error; // "*" for the platform's argument count message
        // Expected rules after the call, starting from green at 0 and red at 100. Values come back
        // in ascending order, so -5 is placed before 0.
        QVariantList valuesAfter;
        QVariantList colorsAfter;
    } cases[] = {
        {"addRule",
         {50.0, QColor(Qt::blue)},
         true,
         "",
         {0.0, 50.0, 100.0},
         {"{0,255,0}", "{0,0,255}", "{255,0,0}"}},
        {"addRule", {"-5", "red"}, true, "", {-5.0, 0.0, 100.0}, {"{255,0,0}", "{0,255,0}", "{255,0,0}"}},
        {"addRule", {100, QColor(0, 0, 255, 128)}, false, "", {0.0, 100.0}, {"{0,255,0}", "{0,0,255,128}"}},
        {"addRule", {50.0}, no, "*", {0.0, 100.0}, {"{0,255,0}", "{255,0,0}"}},
        {"addRule", {50.0, "red", 1}, no, "*", {0.0, 100.0}, {"{0,255,0}", "{255,0,0}"}},
        {"addRule",
         {"fifty", "red"},
         no,
         "argument 1 (value) is not float",
         {0.0, 100.0},
         {"{0,255,0}", "{255,0,0}"}},
        {"addRule",
         {50.0, "reddish"},
         no,
         "argument 2 (color) is not color",
         {0.0, 100.0},
         {"{0,255,0}", "{255,0,0}"}},
        {"addRule",
         {50.0, QVariantList{1, 2}},
         no,
         "argument 2 (color) is not color",
         {0.0, 100.0},
         {"{0,255,0}", "{255,0,0}"}},
        {"removeRule", {0.0}, true, "", {100.0}, {"{255,0,0}"}},
        {"removeRule", {42.0}, false, "", {0.0, 100.0}, {"{0,255,0}", "{255,0,0}"}},
        {"removeRule", {}, no, "*", {0.0, 100.0}, {"{0,255,0}", "{255,0,0}"}},
        {"removeRule",
         {"zero"},
         no,
         "argument 1 (value) is not float",
         {0.0, 100.0},
         {"{0,255,0}", "{255,0,0}"}},
        {"convert", {50.0}, QColor(Qt::yellow), "", {0.0, 100.0}, {"{0,255,0}", "{255,0,0}"}},
        {"convert", {-1.0}, QColor(Qt::green), "", {0.0, 100.0}, {"{0,255,0}", "{255,0,0}"}},
        {"convert", {1, 2}, no, "*", {0.0, 100.0}, {"{0,255,0}", "{255,0,0}"}},
        {"convert",
         {QColor(Qt::red)},
         no,
         "argument 1 (value) is not float",
         {0.0, 100.0},
         {"{0,255,0}", "{255,0,0}"}},
        {"clearRules", {}, QVariant(), "", {}, {}},
        {"noSuchMethod",
         {},
         QVariant(),
         "noSuchMethod(): no such method",
         {0.0, 100.0},
         {"{0,255,0}", "{255,0,0}"}},
        {"AddRule",
         {50.0, "red"},
         QVariant(),
         "AddRule(): no such method",
         {0.0, 100.0},
         {"{0,255,0}", "{255,0,0}"}},
    };
    for (const auto &c : cases) {
        // A new plug-in for each case brings back the two starting rules, so the cases do not
        // depend on their order.
        Plugin p;
        // A copy, because invokeMethod takes a list it may change and the table is constant.
        QList<QVariant> arguments = c.arguments;
        QString error;
        const QVariant result = p.ewo->invokeMethod(c.name, arguments, error);
        const std::string what = std::string(c.name) + " " + error.toStdString();
        // Types are compared separately because QVariant treats some values of different types as
        // equal, such as false and 0.
        EXPECT_EQ(result.userType(), c.result.userType()) << what;
        // QColor's own comparison also looks at the colour model, so a yellow computed by hue
        // could differ from Qt::yellow. Comparing rgba() leaves the visible colour to decide.
        if (c.result.userType() == QMetaType::QColor)
            EXPECT_EQ(result.value<QColor>().rgba(), c.result.value<QColor>().rgba()) << what;
        else
            EXPECT_EQ(result, c.result) << what;
        if (c.error == QLatin1String("*"))
            EXPECT_TRUE(error.startsWith(QLatin1String(c.name) + "(): wrong number of arguments")) << what;
        else
            EXPECT_EQ(error, c.error) << what;
        // Read back after refused calls too, which must leave the rules as they were.
        const auto rules = rulesOf(*p.ewo);
        EXPECT_EQ(rules.first, c.valuesAfter) << what;
        EXPECT_EQ(rules.second, c.colorsAfter) << what;
    }
}

TEST(ZoltValueColorConverterTest, GetRules)
{
    Plugin p;
    QString error;
    // The lists are not empty, to show that the old contents are replaced and not added to. The
    // second is a QStringList, so this type is taken for the colours as well.
    QList<QVariant> values{QVariantList{7.0}, QStringList{"x"}};
    const QVariant count = p.ewo->invokeMethod("getRules", values, error);
    EXPECT_EQ(count, QVariant(2));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(values.at(0).toList(), (QVariantList{0.0, 100.0}));
    EXPECT_EQ(values.at(1).toList(), (QVariantList{"{0,255,0}", "{255,0,0}"}));

    // A wrong number of arguments returns -1, a wrong type returns false, so the result's type is
    // checked along with its value.
    const struct {
        QList<QVariant> arguments;
        QVariant result;
        const char *error;
    } cases[] = {
        // Spelled out: a braced QVariantList() alone reads as an empty list under clang.
        {QList<QVariant>{QVariant(QVariantList())}, -1,
         "getRules(): wrong number of arguments, 1 given, 2 expected"},
        {{5.0, QVariantList()}, false, "argument 1 (dfValues) is not dyn_float"},
        {{QVariantList(), QColor(Qt::red)}, false, "argument 2 (dsColors) is not dyn_string"},
    };
    for (const auto &c : cases) {
        QList<QVariant> arguments = c.arguments;
        // The same string serves the successive calls, so it is emptied to keep an earlier message
        // from passing for a new one.
        error.clear();
        const QVariant result = p.ewo->invokeMethod("getRules", arguments, error);
        EXPECT_EQ(result, c.result) << c.error;
        EXPECT_EQ(result.userType(), c.result.userType()) << c.error;
        EXPECT_EQ(error, QLatin1String(c.error));
        // A refused call must not have filled one list before it rejected the other.
        EXPECT_EQ(arguments, c.arguments) << c.error;
    }
}

TEST(ZoltValueColorConverterTest, ClearedRulesConvertToWhiteAndKeepTheLimits)
{
    Plugin p;
    QList<QVariant> none;
    QString error;
    p.ewo->invokeMethod("clearRules", none, error);
    QList<QVariant> five{5};
    // With no rules left there is nothing to mix, and the answer is white. The argument is an int,
    // which is accepted where a float is declared.
    EXPECT_EQ(p.ewo->invokeMethod("convert", five, error), QVariant(QColor(Qt::white)));
    auto *widget = qobject_cast<ValueColorConverterWidget *>(p.ewo->widget());
    // No rule has been added or removed singly on this widget, so it still has the limits 0 and 0
    // of a new one, and clearing does not alter them.
    EXPECT_EQ(widget->getAxis().getMinLimit(), 0.0);
    EXPECT_EQ(widget->getAxis().getMaxLimit(), 0.0);
    EXPECT_TRUE(error.isEmpty());
}

TEST(ZoltValueColorConverterTest, HostConvertsArgumentsByTheDeclaredTypes)
{
    Plugin p;
    QString error;
    // Both arguments are texts, as they would come from a command line, and have to arrive as a
    // number and a colour.
    QList<QVariant> rule{"50", "{0,0,255}"};
    EXPECT_EQ(ExternWidgetHost::callMethod(p.ewo, "addRule", rule, error), QVariant(true));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    QList<QVariant> value{"50"};
    const QVariant colour = ExternWidgetHost::callMethod(p.ewo, "convert", value, error);
    // The rule at 50 was added through the host just before, so the exact rule colour comes back
    // instead of the yellow that green and red would give there.
    EXPECT_EQ(ExternWidgetHost::resultToText(colour), QStringLiteral("{0,0,255}"));
    // What does not convert reaches the plug-in as it came, and the plug-in says so.
    QList<QVariant> bad{"50", "{0,0,256}"};
    // 256 is above the largest component, so the text is no colour.
    EXPECT_EQ(ExternWidgetHost::callMethod(p.ewo, "addRule", bad, error), QVariant(false));
    EXPECT_EQ(error, QStringLiteral("argument 2 (color) is not color"));
}

TEST(ZoltValueColorConverterTest, HostSetsPropertiesByTheirTypes)
{
    Plugin p;
    auto *widget = qobject_cast<ValueColorConverterWidget *>(p.ewo->widget());
    ASSERT_NE(widget, nullptr);
    // An orientation may be a key name, a number, a number as text with spaces, the enum itself or
    // a double with a whole value. 0.5 is refused, not rounded. 4294967296 is 2 to the power 32
    // and would become 0, a valid Horizontal, if it were cut to 32 bits, so it checks that the
    // range is tested before narrowing.
    const struct {
        const char *name;
        QVariant value;
        QVariant read; // invalid: refused with this error
        const char *error;
    } cases[] = {
        {"orientation", "Vertical", QVariant::fromValue(ValueColorConverterWidget::Vertical), ""},
        {"orientation", 0, QVariant::fromValue(ValueColorConverterWidget::Horizontal), ""},
        {"orientation", " 1 ", QVariant::fromValue(ValueColorConverterWidget::Vertical), ""},
        {"orientation", QVariant::fromValue(ValueColorConverterWidget::Horizontal),
         QVariant::fromValue(ValueColorConverterWidget::Horizontal), ""},
        {"orientation", 1.0, QVariant::fromValue(ValueColorConverterWidget::Vertical), ""},
        {"orientation", 3, QVariant(),
         "orientation: 3 is not a ControlOrientation: expected Horizontal (0), Vertical (1)"},
        {"orientation", "Diagonal", QVariant(),
         "orientation: Diagonal is not a ControlOrientation: expected Horizontal (0), Vertical (1)"},
        {"orientation", 0.5, QVariant(),
         "orientation: 0.5 is not a ControlOrientation: expected Horizontal (0), Vertical (1)"},
        {"orientation", 4294967296LL, QVariant(),
         "orientation: 4294967296 is not a ControlOrientation: expected Horizontal (0), Vertical (1)"},
        {"axisColor", "{1,2,3}", QColor(1, 2, 3), ""},
        {"axisColor", "reddish", QVariant(), "axisColor: reddish does not convert to QColor"},
        {"axisTickSize", "7", 7, ""},
        {"axisTickSize", "seven", QVariant(), "axisTickSize: seven does not convert to int"},
        {"logarithmic", true, true, ""},
        {"absMinForLogScale", "1e-6", 1e-6, ""},
        {"noSuchProperty", 1, QVariant(), "noSuchProperty: no such property"},
    };
    for (const auto &c : cases) {
        // The cases share one widget, so a refused write is compared with the state that the
        // previous cases left.
        const QVariantMap before = properties(*widget);
        QString error;
        const bool set = ExternWidgetHost::setProperty(p.ewo, c.name, c.value, error);
        const std::string what = std::string(c.name) + " " + c.value.toString().toStdString();
        // The validity of the expected value doubles as the expected success.
        EXPECT_EQ(set, c.read.isValid()) << what;
        EXPECT_EQ(error, QLatin1String(c.error)) << what;
        if (c.read.isValid())
            EXPECT_EQ(widget->property(c.name), c.read) << what;
        else
            EXPECT_EQ(properties(*widget), before) << what;
    }
}

TEST(ZoltValueColorConverterTest, HostRefusesEnumValuesOutsideTheEnumeration)
{
    Plugin p;
    auto *widget = qobject_cast<ValueColorConverterWidget *>(p.ewo->widget());
    ASSERT_NE(widget, nullptr);
    const QList<QMetaProperty> enums = enumProperties(*widget);
    // Without this check a class that lost its enum properties would pass with nothing tested.
    ASSERT_FALSE(enums.isEmpty());
    for (const QMetaProperty &property : enums) {
        const QMetaEnum e = property.enumerator();
        for (int k = 0; k < e.keyCount(); ++k) {
            QString error;
            // Writes the key's name and reads the number back, which ties the two forms together.
            // Starting from each valid value in turn shows that a refusal keeps the current one
            // and does not fall back to a default.
            ASSERT_TRUE(ExternWidgetHost::setProperty(p.ewo, property.name(), e.key(k), error))
                << error.toStdString();
            EXPECT_EQ(property.read(widget).toInt(), e.value(k));
            const QVariantMap before = properties(*widget);
            for (int value : valuesOutside(e)) {
                // The host takes numbers and numbers written as text, so both forms of a bad value
                // have to be refused.
                for (const QVariant &given : {QVariant(value), QVariant(QString::number(value))}) {
                    error.clear();
                    EXPECT_FALSE(ExternWidgetHost::setProperty(p.ewo, property.name(), given, error));
                    // The text after the property name depends on the value and the enumeration,
                    // so the beginning is compared.
                    EXPECT_TRUE(error.startsWith(QLatin1String(property.name()) + ": "))
                        << error.toStdString();
                    EXPECT_EQ(properties(*widget), before) << property.name() << " " << value;
                }
            }
        }
    }
}

TEST(ZoltValueColorConverterTest, MouseClicksBecomePanelEventsWithGlobalCoordinates)
{
    Plugin p;
    // Panel and widget both get an offset, so that local and global coordinates differ and a
    // mix-up of the two is noticed.
    p.panel.move(100, 200);
    p.panel.resize(400, 300);
    QWidget *widget = p.ewo->widget();
    widget->setGeometry(30, 40, 200, 50);
    p.panel.show();
    // The window has to be on the screen before mouse events are sent and positions are mapped.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.panel));
    // Each recorded event holds the name first and the list of its arguments second.
    QSignalSpy spy(p.ewo, &BaseExternWidget::signal);
    const QPoint at(5, 6);
    const QPoint global = widget->mapToGlobal(at);
    // If the platform put the widget at the origin, the coordinate checks below would prove
    // nothing.
    ASSERT_NE(global, at);

    QTest::mouseClick(widget, Qt::RightButton, Qt::NoModifier, at);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("mouseDown"));
    // The button is sent as a number, 2 for right; left is 1 further down.
    EXPECT_EQ(spy.at(0).at(1).toList(), (QVariantList{2, global.x(), global.y()}));

    QTest::mouseClick(widget, Qt::MiddleButton, Qt::NoModifier, at);
    // The middle button causes no event, so the count stays at the one from the right click.
    EXPECT_EQ(spy.count(), 1);

    spy.clear();
    // Qt's test helper also sends ordinary presses as part of a double click. mouseDown events are
    // therefore accepted beside the double click, whose arrival is checked after the loop.
    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, at);
    bool doubleClick = false;
    for (const QList<QVariant> &event : spy) {
        if (event.at(0).toString() == QLatin1String("mouseDoubleClick")) {
            doubleClick = true;
            EXPECT_EQ(event.at(1).toList(), (QVariantList{1, global.x(), global.y()}));
        } else {
            EXPECT_EQ(event.at(0).toString(), QStringLiteral("mouseDown"));
        }
    }
    EXPECT_TRUE(doubleClick);
    // The spy is not cleared, so it still holds the events of the left button. Those carry 1, and
    // an event from the middle button would carry 4 and fail the loop.
    QTest::mouseDClick(widget, Qt::MiddleButton, Qt::NoModifier, at);
    for (const QList<QVariant> &event : spy)
        EXPECT_EQ(event.at(1).toList().at(0), 1);
}

TEST(ZoltValueColorConverterTest, WithoutParentThePluginDeletesItsWidget)
{
    // Created directly and not through the host, since the subject is ownership. Without a parent
    // nothing else would delete the widget, so the plug-in object has to.
    auto ewo = std::make_unique<ZoltValueColorConverter>(nullptr);
    // A QPointer turns null when its object is destroyed, which makes the deletion visible without
    // touching freed memory.
    QPointer<QWidget> widget = ewo->widget();
    ASSERT_FALSE(widget.isNull());
    ewo.reset();
    EXPECT_TRUE(widget.isNull());

    // In a panel, deleting the panel deletes both.
    auto *panel = new QWidget;
    QPointer<ZoltValueColorConverter> inPanel = new ZoltValueColorConverter(panel);
    QPointer<QWidget> inPanelWidget = inPanel->widget();
    // Plug-in object and widget are both children of the panel, so whichever goes first, the other
    // must not be deleted twice.
    delete panel;
    EXPECT_TRUE(inPanel.isNull());
    EXPECT_TRUE(inPanelWidget.isNull());
}
