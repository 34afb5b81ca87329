// Every message the configuration readers give for a bad file, checked
// verbatim with its wrapping: the data pool's "Error parsing file %1: %2"
// around the reader's "Fatal error in line %1 column %2: %3".
#include "PassiveTestUtil.h"

#include "BeamLine.h"
#include "DataPool.h"

#include <QDir>

#include <gtest/gtest.h>

namespace
{
// One broken file and the error it must give. The expected column is where upTo starts plus its
// length: in <config><machine/></config> the text <machine/ starts at index 8 and has 9
// characters, so the error is expected in column 17, at the slash.
struct Case {
    const char *document; // the whole file, on one line
    const char *upTo;     // the reader reports the error at the last character of this text
    const char *message;  // the reader's content message
};

// The pool is a single object shared by the whole process, so it is reset on both sides of a test:
// before, to drop what an earlier test left, and after, so that a failed load does not block the
// next one.
class ReaderErrorTest : public ::testing::Test
{
protected:
    void SetUp() override { resetPool(); }
    void TearDown() override { resetPool(); }

    // Loads `fixture` with `fileName` replaced by each case's document.
    void runCases(const char *fixture, const char *fileName, const QList<Case> &cases)
    {
        // The cases are independent of each other. Each gets its own copy of the fixture, in which
        // one file is replaced, so the other files stay intact and the error can come from the
        // replaced one alone.
        for (const Case &c : cases) {
            // After a failed load the pool refuses further loads until it is reset. Without this
            // line the second case would get that refusal instead of the reader's message.
            resetPool();
            TempConfig dir(fixture);
            dir.write(fileName, c.document);
            const LoadResult r = loadPassive(dir.path());
            const QString document(c.document);
            // The first match counts, so upTo must be long enough not to match earlier in the
            // document. For a second <config/> inside the root, the text has to include the slash,
            // because <config alone would already match at index 0.
            const int at = document.indexOf(c.upTo);
            // A table row whose upTo is not part of its document is a mistake in the test itself.
            // The ASSERT leaves runCases() there, so the rows after it are not run.
            ASSERT_GE(at, 0) << c.document;
            // The three values are filled in by one arg() call, which replaces all places in a
            // single pass. With chained calls, a message holding %1 or %2, as some rows have,
            // would be changed by the next replacement. The documents are plain ASCII, so the byte
            // count of qstrlen() equals the number of characters.
            const QString expected =
                QString("Error parsing file %1: Fatal error in line 1 column %2: %3")
                    .arg(dir.filePath(fileName), QString::number(at + qstrlen(c.upTo)), c.message);
            EXPECT_EQ(r.result, -1) << c.document;
            // The whole list is compared, so a second message after the right one fails the case
            // too.
            EXPECT_EQ(r.errors, QStringList({expected})) << c.document;
        }
    }
};

#define CFG(body) "<config>" body "</config>"
// Builds a beam line named L that is complete unless attrs or body spoil it. attrs follows the
// name directly and so must begin with a space. body comes before the valid part, so an error in
// it is met first.
#define LINE(attrs, body)                                                                                    \
    "<beamLine name=\"L\"" attrs ">" body "<part surveyPart=\"A\" start=\"0\" end=\"100\"/></beamLine>"
} // namespace

// Covers the errors of single elements, of elements in the wrong place and of the checks made when
// a line or the whole configuration ends.
TEST_F(ReaderErrorTest, MachineConfigurationFile)
{
    // The end of upTo tells when the reader notices the error. For a bad self-closing tag it is
    // the slash, for a bad opening tag the closing bracket, and for something found missing at the
    // end, such as the line name or the beam lines, it is the end tag. Some documents are not well
    // formed further on, with a beamLine left open for example. That does not matter, because the
    // reader stops at the earlier error.
    const QList<Case> cases = {
        {CFG("<beamLine name=\"a\"><config/>"), "<config/",
         "Unexpected <config> start in the middle of configuration"},
        {CFG("<machine/>"), "<machine/", "No 'name' attribute"},
        {CFG("<machine name=\"\"/>"), "<machine name=\"\"/", "No 'name' attribute"},
        {CFG("<beamLine name=\"a\"><beamLine name=\"b\">"), "<beamLine name=\"b\">",
         "Unexpected beamLine start while another line is not finished yet"},
        {CFG("<start surveyPart=\"A\" type=\"LeftInput\"/>"), "LeftInput\"/",
         "Unexpected connection of beam line start - must be within beamLine"},
        {CFG("<part surveyPart=\"A\" start=\"0\" end=\"1\"/>"), "end=\"1\"/",
         "Unexpected beam line part - must be within beamLine"},
        {CFG("<finish surveyPart=\"A\" type=\"LeftInput\"/>"), "LeftInput\"/",
         "Unexpected connection of beam line finish - must be within beamLine"},
        {CFG("<minVisibleWidth/>"), "<minVisibleWidth/", "No 'value' attribute"},
        {CFG("<minVisibleWidth value=\"wide\"/>"), "\"wide\"/", "Error parsing value"},
        {CFG("<minDistanceBetweenSectorPCOs width=\"3\"/>"), "\"3\"/", "No 'value' attribute"},
        {CFG("<minDistanceBetweenSectorPCOs value=\"2.5\"/>"), "\"2.5\"/", "Error parsing value"},
        {CFG("<kyrFormat value=\"\"/>"), "\"\"/", "No 'value' attribute"},
        {CFG("<kyrFormat value=\"Yes\"/>"), "\"Yes\"/",
         "Unexpected value 'Yes', 'yes' or 'no' were expected"},
        {CFG("<coldDipole/>"), "<coldDipole/", "'mask' attribute is missing"},
        {CFG("<warmDipole mask=\"\"/>"), "\"\"/", "Empty value for <mask> attribute"},
        {CFG("<coldQuadrupole name=\"MQ*\"/>"), "\"MQ*\"/", "Unexpected attribute <name>"},
        {CFG("<warmQuadrupole mask=\"MQW*\" type=\"x\"/>"), "\"x\"/", "Unexpected attribute <type>"},
        {CFG("<beamline name=\"L\"/>"), "\"L\"/", "Start of unexpected element <beamline>"},
        {CFG(""), "</config>", "No beam lines found when end of <config> encountered"},
        {CFG("<beamLine description=\"d\"><part surveyPart=\"A\" start=\"0\" end=\"1\"/></beamLine>"),
         "</beamLine>", "No name for beam line"},
        {CFG(LINE("", "") "<beamLine name=\"L\"></beamLine>"), "</beamLine><beamLine name=\"L\"></beamLine>",
         "Duplicating line name"},
        // beamLine attributes
        {CFG(LINE(" dataPart=\"\"", "")), "<beamLine name=\"L\" dataPart=\"\">",
         "Empty value for 'dataPart' attribute"},
        {CFG(LINE(" virtual=\"yes\"", "")), "\"yes\">", "Unexpected value <yes> for 'virtual' attribute"},
        {CFG(LINE(" circle=\"1\"", "")), "\"1\">", "Unexpected value <1> for 'circle' attribute"},
        {CFG(LINE(" hideOnMainView=\"on\"", "")), "\"on\">",
         "Unexpected value <on> for 'hideOnMainView' attribute"},
        {CFG(LINE(" automaticTag=\"true\"", "")), "\"true\">",
         "Unexpected value <true> for 'automaticTag' attribute"},
        {CFG(LINE(" resize=\"big\"", "")), "\"big\">", "Failed to parse value of 'resize' attribute"},
        {CFG(LINE(" resize=\"0\"", "")), "\"0\">", "The value of 'resize' attribute must be positive"},
        {CFG(LINE(" resize=\"-2\"", "")), "\"-2\">", "The value of 'resize' attribute must be positive"},
        {CFG(LINE(" turnAngle=\"right\"", "")), "\"right\">",
         "Failed to parse value of 'turnAngle' attribute"},
        {CFG(LINE(" vacType=\"X\"", "")), "\"X\">", "Unknown vacType <X>"},
        {CFG(LINE(" colour=\"red\"", "")), "\"red\">", "Unexpected attribute <colour>"},
        // Only the first bad attribute counts.
        {CFG(LINE(" circle=\"no\" resize=\"0\"", "")), "\"0\">",
         "Unexpected value <no> for 'circle' attribute"},
        // connections
        {CFG(LINE(
             "",
             "<start surveyPart=\"A\" type=\"LeftOutput\"/><start surveyPart=\"B\" type=\"LeftOutput\"/>")),
         "\"B\" type=\"LeftOutput\"/", "Duplicating start connection of line, already use <A>"},
        {CFG(LINE(
             "",
             "<finish surveyPart=\"A\" type=\"LeftInput\"/><finish surveyPart=\"B\" type=\"LeftInput\"/>")),
         "\"B\" type=\"LeftInput\"/", "Duplicating end connection of line, already use <A>"},
        {CFG(LINE("", "<start surveyPart=\"\" type=\"LeftOutput\"/>")), "LeftOutput\"/",
         "Empty survey partition for connection"},
        {CFG(LINE("", "<start surveyPart=\"A\" position=\"\" type=\"LeftOutput\"/>")), "LeftOutput\"/",
         "Empty connection position"},
        {CFG(LINE("", "<start surveyPart=\"A\" position=\"far\" type=\"LeftOutput\"/>")), "LeftOutput\"/",
         "Failed to parse value of 'position' attribute"},
        {CFG(LINE("", "<finish surveyPart=\"A\" type=\"\"/>")), "type=\"\"/", "Empty type for connection"},
        {CFG(LINE("", "<finish surveyPart=\"A\" type=\"leftInput\"/>")), "\"leftInput\"/",
         "Connection type <leftInput> is not recognized"},
        {CFG(LINE("", "<finish surveyPart=\"A\" type=\"LeftInput\" vacType=\"C\"/>")), "\"C\"/",
         "Unknown vacType <C>"},
        {CFG(LINE("", "<finish surveyPart=\"A\" type=\"LeftInput\" side=\"x\"/>")), "\"x\"/",
         "Unexpected attribute <side> for beam line connection"},
        {CFG(LINE("", "<finish position=\"3\" type=\"LeftInput\"/>")), "LeftInput\"/",
         "No survey partition for beam line connection"},
        {CFG(LINE("", "<start surveyPart=\"A\" position=\"3\"/>")), "\"3\"/",
         "No type for beam line connection"},
        // parts
        {CFG("<beamLine name=\"L\"><part surveyPart=\"\" start=\"0\" end=\"1\"/>"), "end=\"1\"/",
         "Empty value for <surveyPart> attribute"},
        {CFG("<beamLine name=\"L\"><part surveyPart=\"A\" start=\"zero\" end=\"1\"/>"), "end=\"1\"/",
         "Error parsing value for <start>"},
        {CFG("<beamLine name=\"L\"><part surveyPart=\"A\" start=\"0\" end=\"1e99\"/>"), "\"1e99\"/",
         "Error parsing value for <end>"},
        {CFG("<beamLine name=\"L\"><part surveyPart=\"A\" start=\"0\" end=\"1\" reverse=\"yes\"/>"),
         "\"yes\"/", "Unexpected value <yes> for attribute <reverse>"},
        {CFG("<beamLine name=\"L\"><part surveyPart=\"A\" start=\"0\" end=\"1\" length=\"1\"/>"),
         "length=\"1\"/", "Unexpected attribute <length> for beam line part"},
        {CFG("<beamLine name=\"L\"><part start=\"0\" end=\"1\"/>"), "end=\"1\"/",
         "No survey partition name for beam line part (attribute <surveyPart>)"},
        {CFG("<beamLine name=\"L\"><part surveyPart=\"A\" end=\"1\"/>"), "end=\"1\"/",
         "No start coordinate for beam line part (attribute <start>)"},
        {CFG("<beamLine name=\"L\"><part surveyPart=\"A\" start=\"1\"/>"), "start=\"1\"/",
         "No end coordinate for beam line part (attribute <end>)"},
        {CFG("<beamLine name=\"L\"><part surveyPart=\"A\" start=\"1\" end=\"1.0\"/>"), "\"1.0\"/",
         "Start position must be != end position"},
        // Values containing placeholders appear as they are.
        {CFG(LINE(" virtual=\"%1%2\"", "")), "\"%1%2\">", "Unexpected value <%1%2> for 'virtual' attribute"},
        {CFG(LINE(" automaticTag=\"%2\"", "")), "\"%2\">",
         "Unexpected value <%2> for 'automaticTag' attribute"},
        {CFG("<beamLine name=\"L\"><part surveyPart=\"A\" start=\"0\" end=\"1\" reverse=\"%2\"/>"), "\"%2\"/",
         "Unexpected value <%2> for attribute <reverse>"},
        {CFG(LINE(
             "",
             "<finish surveyPart=\"A%1\" type=\"LeftInput\"/><finish surveyPart=\"B\" type=\"LeftInput\"/>")),
         "\"B\" type=\"LeftInput\"/", "Duplicating end connection of line, already use <A%1>"},
    };
    // Runs the table with the survey file of the fixture left intact. The call after it repeats
    // the nested <config> error in another state: in the table a line is still open at that point,
    // here line L has already been closed.
    runCases("passive-straight", "zoltGeoConfig.xml", cases);
    // After a completed line as well.
    runCases("passive-straight", "zoltGeoConfig.xml",
             {{CFG(LINE("", "") "<config/>"), "<config/",
               "Unexpected <config> start in the middle of configuration"}});
}

// Survey errors follow the same scheme as those of the machine configuration, with partitions in
// the place of lines and eqp elements in the place of parts.
TEST_F(ReaderErrorTest, SurveyFile)
{
    // Most documents simply end after the bad tag, since the reader fails before it could miss the
    // end tags. The rows for missing values also fix the order of the checks: name, start, end,
    // start X, start Y, end X, end Y. With name, start and end given, the message is about start
    // X; adding startX moves it on to start Y. An empty, unreadable or unknown attribute is
    // reported ahead of missing ones, as the rows with an empty funcName and with type show.
    const QList<Case> cases = {
        {"<surveyData><surveyPart name=\"A\"><surveyData>", "<surveyData><surveyPart name=\"A\"><surveyData>",
         "Unexpected <surveyData> start in the middle of configuration"},
        {"<surveyData><surveyPart name=\"A\"><surveyPart name=\"B\">", "<surveyPart name=\"B\">",
         "Unexpected surveyData start while another line is not finished yet"},
        // Also when the open partition belongs to no line.
        {"<surveyData><surveyPart name=\"NONE\"><surveyPart name=\"B\">", "<surveyPart name=\"B\">",
         "Unexpected surveyData start while another line is not finished yet"},
        {"<surveyData><surveyPart/>", "<surveyPart/", "Empty survey partition name"},
        {"<surveyData><surveyPart name=\"\">", "\"\">", "Empty survey partition name"},
        {"<surveyData><element name=\"x\"/>", "\"x\"/", "Start of unexpected element <element>"},
        {"<surveyData><surveyPart name=\"A\"><eqp name=\"E\" start=\"1\" end=\"2\" startX=\"\"/>",
         "startX=\"\"/", "Empty value for <startX> attribute"},
        {"<surveyData><surveyPart name=\"A\"><eqp name=\"E\" start=\"one\" end=\"2\"/>", "end=\"2\"/",
         "Error parsing value for <start>"},
        {"<surveyData><surveyPart name=\"A\"><eqp name=\"E\" type=\"MB\"/>", "\"MB\"/",
         "Unexpected attribute <type>"},
        {"<surveyData><surveyPart name=\"A\"><eqp start=\"1\"/>", "\"1\"/", "Missing eqp name"},
        {"<surveyData><surveyPart name=\"A\"><eqp name=\"E\" end=\"2\"/>", "\"2\"/",
         "Missing start coordinate"},
        {"<surveyData><surveyPart name=\"A\"><eqp name=\"E\" start=\"1\"/>", "\"1\"/",
         "Missing end coordinate"},
        {"<surveyData><surveyPart name=\"A\"><eqp name=\"E\" start=\"1\" end=\"2\"/>", "\"2\"/",
         "Missing start X coordinate"},
        {"<surveyData><surveyPart name=\"A\"><eqp name=\"E\" start=\"1\" end=\"2\" startX=\"0\"/>", "\"0\"/",
         "Missing start Y coordinate"},
        {"<surveyData><surveyPart name=\"A\"><eqp name=\"E\" start=\"1\" end=\"2\" startX=\"0\" "
         "startY=\"0\"/>",
         "startY=\"0\"/", "Missing end X coordinate"},
        {"<surveyData><surveyPart name=\"A\"><eqp name=\"E\" start=\"1\" end=\"2\" startX=\"0\" startY=\"0\" "
         "endX=\"0\"/>",
         "endX=\"0\"/", "Missing end Y coordinate"},
        // Elements of a partition no line names are checked as well.
        {"<surveyData><surveyPart name=\"NONE\"><eqp name=\"E\" start=\"1\"/>", "\"1\"/",
         "Missing end coordinate"},
        {"<surveyData><surveyPart name=\"A\"><eqp name=\"E\" start=\"1\" end=\"2\" funcName=\"\"/>",
         "funcName=\"\"/", "Empty value for <funcName> attribute"},
    };
    // The configuration file of the fixture stays valid here, so the load gets as far as the
    // survey. In the call after it the main survey file is intact as well, and the error has to
    // name the extra file.
    runCases("passive-straight", "zoltGeoSurvey.xml", cases);
    // The optional extra file is read by the same reader.
    runCases("passive-straight", "zoltGeoCSurveyExtra.xml",
             {{"<surveyData><surveyPart name=\"A\"><eqp name=\"E\" start=\"1\" end=\"2\"/>", "\"2\"/",
               "Missing start X coordinate"}});
}

// The counterpart to the missing coordinate rows of the survey table. There an eqp with just name,
// start and end is refused; with the circular-machine fixture the same element must load.
TEST_F(ReaderErrorTest, CircularFormatSurveyNeedsNoCoordinates)
{
    TempConfig dir("passive-kyr");
    dir.write("zoltGeoSurvey.xml",
              "<surveyData><surveyPart name=\"R\"><eqp name=\"E\" start=\"1\" end=\"2\"/>"
              "</surveyPart><surveyPart name=\"C\"><eqp name=\"F\" start=\"1\" end=\"2\"/>"
              "</surveyPart></surveyData>");
    const LoadResult r = loadPassive(dir.path());
    // A successful load returns the number of lines, so this checks that both lines of the fixture
    // are there, not merely that no error came up.
    EXPECT_EQ(r.result, 2);
    EXPECT_TRUE(r.errors.isEmpty()) << r.errors.join('\n').toStdString();
}

TEST_F(ReaderErrorTest, VacuumCommonConfigurationFile)
{
// These macros are defined inside the test, but the preprocessor knows no scopes, so the names
// stay taken down to the end of the file.
#define VAC(body) "<vacCommonConfig>" body "</vacCommonConfig>"
// The smallest valid pair of an ip and an arc. Rows that test another missing piece include it, so
// that the piece under test is the only one absent.
#define GOOD_IP_ARC "<ip coord=\"0\"/><arc start=\"10\" end=\"90\"/>"
// A complete file with one of each required element: ring length, ip, arc and beam location. The
// rows at the end of the table are this file with one piece or more left out or made invalid.
#define GOOD                                                                                                 \
    VAC("<kyrRingLength value=\"100\"/>" GOOD_IP_ARC "<beamLocation start=\"0\" end=\"50\" "                 \
        "type=\"CROSS\"/>")
    // The first rows fail at a single tag, the last ones at </vacCommonConfig>, where the reader
    // checks that the file is complete. A ring length of 0 gets the same message as none at all.
    // The row without an ip also lacks a beam location, yet the ip is reported, so that check
    // comes first. In the same way an arc with neither attribute is reported for its start, not
    // its end.
    const QList<Case> cases = {
        {"<vacCommonConfig><vacCommonConfig>", "<vacCommonConfig><vacCommonConfig>",
         "Unexpected <vacCommonConfig> start in the middle of configuration"},
        {VAC("<ring/>"), "<ring/", "Start of unexpected element <ring>"},
        {VAC("<kyrRingLength/>"), "<kyrRingLength/", "'value' attribute is missing"},
        {VAC("<kyrRingLength value=\"\"/>"), "\"\"/", "Empty value for <value> attribute"},
        {VAC("<kyrRingLength unit=\"m\"/>"), "\"m\"/", "Unexpected attribute <unit>"},
        {VAC("<kyrRingLength value=\"long\"/>"), "\"long\"/", "Error parsing value for <value>"},
        {VAC("<ip/>"), "<ip/", "'coord' attribute is missing"},
        {VAC("<ip at=\"1\"/>"), "\"1\"/", "Unexpected attribute <at>"},
        {VAC("<ip coord=\"\"/>"), "\"\"/", "Empty value for <coord> attribute"},
        {VAC("<ip coord=\"x\"/>"), "\"x\"/", "Error parsing value for <coord>"},
        {VAC("<arc/>"), "<arc/", "'start' attribute is missing"},
        {VAC("<arc end=\"5\"/>"), "\"5\"/", "'start' attribute is missing"},
        {VAC("<arc start=\"5\"/>"), "\"5\"/", "'end' attribute is missing"},
        {VAC("<arc start=\"5\" end=\"9\" type=\"CROSS\"/>"), "\"CROSS\"/", "Unexpected attribute <type>"},
        {VAC("<arc start=\"5\" end=\"nine\"/>"), "\"nine\"/", "Error parsing value for <end>"},
        {VAC("<beamLocation type=\"BLUE_OUT\" end=\"5\"/>"), "\"5\"/", "'start' attribute is missing"},
        {VAC("<beamLocation start=\"1\" type=\"BLUE_OUT\"/>"), "\"BLUE_OUT\"/", "'end' attribute is missing"},
        {VAC("<beamLocation start=\"1\" end=\"5\"/>"), "\"5\"/", "'type' attribute is missing"},
        {VAC("<beamLocation start=\"1\" end=\"5\" type=\"cross\"/>"), "\"cross\"/",
         "Unknown region type <cross>"},
        {VAC("<beamLocation start=\"1\" end=\"5\" type=\"%1\"/>"), "\"%1\"/", "Unknown region type <%1>"},
        {VAC("<beamLocation start=\"1\" end=\"5\" type=\"\"/>"), "\"\"/", "Empty value for <type> attribute"},
        {VAC(GOOD_IP_ARC "<beamLocation start=\"0\" end=\"50\" type=\"CROSS\"/>"), "</vacCommonConfig>",
         "Missing or invalid KYR ring length"},
        {VAC("<kyrRingLength value=\"0\"/>" GOOD_IP_ARC
             "<beamLocation start=\"0\" end=\"50\" type=\"CROSS\"/>"),
         "</vacCommonConfig>", "Missing or invalid KYR ring length"},
        {VAC("<kyrRingLength value=\"100\"/><arc start=\"10\" end=\"90\"/>"), "</vacCommonConfig>",
         "No IP locations found"},
        {VAC("<kyrRingLength value=\"100\"/><ip coord=\"0\"/>"
             "<beamLocation start=\"0\" end=\"50\" type=\"CROSS\"/>"),
         "</vacCommonConfig>", "No ARC locations found"},
        {VAC("<kyrRingLength value=\"100\"/>" GOOD_IP_ARC), "</vacCommonConfig>",
         "No beam type locations found"},
    };
    // The circular-machine fixture is needed here, because the vacuum file is not read for the
    // other format and none of these errors would appear.
    runCases("passive-kyr", "zoltGeoVacConfig.xml", cases);

    // And a good one loads.
    resetPool();
    // Without this load the table could pass for the wrong reason: if the reader refused even a
    // complete file, the rows would not show that the missing piece was the cause.
    TempConfig dir("passive-kyr");
    dir.write("zoltGeoVacConfig.xml", GOOD);
    EXPECT_EQ(loadPassive(dir.path()).result, 2);
}

// A missing file gives a message of its own, without the "Error parsing file" wrapping, since no
// reader has started on it. The blocks after the first reset the pool themselves, because SetUp()
// runs once per test and the load before them has failed.
TEST_F(ReaderErrorTest, MissingFiles)
{
    {
        TempConfig dir("passive-straight");
        dir.remove("zoltGeoConfig.xml");
        const LoadResult r = loadPassive(dir.path());
        EXPECT_EQ(r.result, -1);
        EXPECT_EQ(r.errors, QStringList({QString("File not found: %1/zoltGeoConfig.xml").arg(dir.path())}));
    }
    {
        resetPool();
        TempConfig dir("passive-straight");
        dir.remove("zoltGeoSurvey.xml");
        const LoadResult r = loadPassive(dir.path());
        EXPECT_EQ(r.result, -1);
        EXPECT_EQ(r.errors, QStringList({QString("File not found: %1/zoltGeoSurvey.xml").arg(dir.path())}));
    }
    {
        resetPool();
        TempConfig dir("passive-kyr");
        dir.remove("zoltGeoVacConfig.xml");
        const LoadResult r = loadPassive(dir.path());
        EXPECT_EQ(r.result, -1);
        EXPECT_EQ(r.errors,
                  QStringList({QString("File not found: %1/zoltGeoVacConfig.xml").arg(dir.path())}));
        // Also with surveyOnly, and even though the configuration file was read.
        resetPool();
        // surveyOnly does not make the vacuum file optional for this format, and the message must
        // be the same as in the full load.
        const LoadResult survey = loadPassive(dir.path(), true);
        EXPECT_EQ(survey.result, -1);
        EXPECT_EQ(survey.errors, r.errors);
    }
    {
        // There, but not a readable file.
        resetPool();
        TempConfig dir("passive-straight");
        dir.remove("zoltGeoSurvey.xml");
        // A directory under the file's name exists but cannot be opened as a file, which leads to
        // the "Cannot open file" error instead of "File not found".
        ASSERT_TRUE(QDir(dir.path()).mkdir("zoltGeoSurvey.xml"));
        const LoadResult r = loadPassive(dir.path());
        EXPECT_EQ(r.result, -1);
        // first() must not be called on an empty list, so the count is an ASSERT that ends the
        // test before the next check.
        ASSERT_EQ(r.errors.count(), 1);
        // Only the start of the message is compared, as the reason after it is left open.
        EXPECT_TRUE(r.errors.first().startsWith(
            QString("Error parsing file %1/zoltGeoSurvey.xml: Cannot open file: ").arg(dir.path())))
            << r.errors.first().toStdString();
    }
    {
        // Not the circular-machine format: the vacuum file is never read, even if broken.
        resetPool();
        TempConfig dir("passive-straight");
        dir.write("zoltGeoVacConfig.xml", "not xml at all");
        const LoadResult r = loadPassive(dir.path());
        // One line is loaded from the fixture. Had the broken vacuum file been read, the result
        // would be -1.
        EXPECT_EQ(r.result, 1);
        EXPECT_TRUE(r.errors.isEmpty());
    }
}

// Checks the messages when the directory name itself contains %1 and %2. If the path were filled
// in first and another arg() call followed, the path would be changed.
TEST_F(ReaderErrorTest, PathWithPlaceholderAppearsAsItIs)
{
    // An empty temporary directory that serves as the parent. The oddly named directory lies
    // inside it and is deleted along with it.
    TempConfig base;
    const QString sub = base.path() + "/conf%1%2";
    ASSERT_TRUE(QDir().mkpath(sub));
    // The survey file is present for the first load, so the configuration file is the only thing
    // wrong with the directory.
    QFile::copy(fixturePath("passive-straight") + "/zoltGeoSurvey.xml", sub + "/zoltGeoSurvey.xml");
    QFile config(sub + "/zoltGeoConfig.xml");
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("<config><machine/></config>");
    config.close();
    const LoadResult r = loadPassive(sub);
    // A single arg() call puts the path in, and inserted text is not searched for places again, so
    // the %1%2 of the directory name survives in the expected text.
    EXPECT_EQ(r.errors, QStringList({QString("Error parsing file %1/zoltGeoConfig.xml: Fatal error in line 1 "
                                             "column 17: No 'name' attribute")
                                         .arg(sub)}));
    resetPool();
    // For the second message the roles are swapped: the survey file goes away and the
    // configuration file becomes valid. It has to be valid, or the load would stop at its error
    // and never report the missing survey.
    QFile::remove(sub + "/zoltGeoSurvey.xml");
    // The same QFile object is opened again, which works because it was closed above. Truncate
    // removes the old broken text before the new one is written.
    config.open(QIODevice::WriteOnly | QIODevice::Truncate);
    config.write(CFG(LINE("", "")));
    // Closing writes out what is still buffered. Without it the load could see an empty or partial
    // configuration file.
    config.close();
    const LoadResult missing = loadPassive(sub);
    EXPECT_EQ(missing.errors, QStringList({QString("File not found: %1/zoltGeoSurvey.xml").arg(sub)}));
}
