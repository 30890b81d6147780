// The timeline as an SVG picture, parsed back as XML: one element per piece
// with its label, the card boundaries, and the tool's --timeline option.
#include "orvy_voice/timeline_svg.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <map>

#include "orvy_voice/render_lesson.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::fixtures;
using testing_support::read_bytes;
using testing_support::run_tool;
using testing_support::TempDir;
using voice::PieceKind;

const fs::path kWordlists = fixtures() / "lessons/src/wordfilesconfigs/wordlists.json";

// What a parse of the picture found.
struct Svg {
    // Stays false until the parser has accepted the whole text.
    bool well_formed = false;
    std::string error;
    std::map<std::string, int> rects;  // by class
    std::vector<std::string> titles;   // in order
    // Counts <line> elements in the group of class "cards"; other lines, such as tick marks, would
    // not count.
    int card_lines = 0;
};

// Expat calls the handlers as it reads. They are lambdas without captures, as a C function pointer
// requires, so they share what they gather through the State passed as user data.
Svg parse(const std::string& text) {
    struct State {
        Svg svg;
        std::vector<std::string> open;  // element names, outermost first
        std::string group;              // class of the enclosing <g>
        std::string text;
    } state;
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char* name, const XML_Char** attrs) {
            auto& s = *static_cast<State*>(data);
            std::map<std::string, std::string> a;
            // Expat hands over names and values in turn and ends the array with a null pointer.
            for (int i = 0; attrs[i]; i += 2)
                a[attrs[i]] = attrs[i + 1];
            const std::string element = name;
            // The class holds until another <g> opens; closing a group does not clear it.
            if (element == "g") s.group = a["class"];
            if (element == "rect" && s.group == "pieces") ++s.svg.rects[a["class"]];
            if (element == "line" && s.group == "cards") ++s.svg.card_lines;
            s.open.push_back(element);
            // Starts the text afresh, so that a title holds just what follows its own opening tag.
            s.text.clear();
        },
        [](void* data, const XML_Char* name) {
            auto& s = *static_cast<State*>(data);
            // The closing element is still last in the list, so its parent is the one before it. A
            // title outside a <rect>, such as that of the whole picture, is left out.
            if (std::string(name) == "title" && s.open.size() >= 2 &&
                s.open[s.open.size() - 2] == "rect")
                s.svg.titles.push_back(s.text);
            s.open.pop_back();
        });
    // Expat may deliver one run of text in several calls, for example around an escaped character,
    // so the parts are appended.
    XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* chars, int n) {
        static_cast<State*>(data)->text.append(chars, static_cast<size_t>(n));
    });
    // The final 1 says that no more text follows, which makes an unclosed element an error.
    state.svg.well_formed =
        XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
    // The error code belongs to the parser and must be read before the parser is freed.
    if (!state.svg.well_formed) state.svg.error = XML_ErrorString(XML_GetErrorCode(parser));
    XML_ParserFree(parser);
    return state.svg;
}

voice::LessonJob job_for(const char* preset) {
    voice::LessonJob job(voice::TOOL_DEFAULTS);
    job.cls = base::Json("BC1");
    job.group = base::Json("REA");
    job.lesson = base::Json("REA Words");
    job.preset = preset;
    job.voice = fixtures() / "voice" / "test_voice.onnx";
    job.repeats = 1;
    return job;
}

TEST(TimelineSvgTest, OneElementPerPieceWithItsLabel) {
    const auto data = std::make_shared<const voice::LessonData>(lessons::data_layout(kWordlists));
    const voice::LessonRenderer renderer(data);
    for (const char* preset : {"Familiarity", "Recognition"}) {
        SCOPED_TRACE(preset);
        // Labels contain lengths, but the picture and the expected labels come from the same
        // timeline, so it does not matter whether a length is estimated.
        const voice::LessonTimeline t = renderer.timeline(job_for(preset));
        // Text that XML must escape, and a control character it cannot hold.
        const Svg svg = parse(voice::timeline_svg(t, "<R&D> \"A\"\x01"));
        ASSERT_TRUE(svg.well_formed) << svg.error;
        // The class of each rectangle must be the kind's name; comparing whole maps also catches a
        // class that no piece has.
        std::map<std::string, int> kinds;
        std::vector<std::string> labels;
        for (const auto& piece : t.pieces) {
            ++kinds[voice::kind_name(piece.kind)];
            labels.push_back(voice::piece_label(t, piece));
        }
        EXPECT_EQ(svg.rects, kinds);
        // Compares the order as well as the texts.
        EXPECT_EQ(svg.titles, labels);
        EXPECT_EQ(svg.card_lines, static_cast<int>(t.cards.size()));
    }
    // An empty timeline still makes a picture.
    EXPECT_TRUE(parse(voice::timeline_svg({})).well_formed);
}

TEST(TimelineSvgTest, TicksLeaveAtMostTwelveMarks) {
    // 12 s at a step of 1 makes 12 marks, 13 s would make 13 and so moves to 2, and 7201 s just
    // passes twelve marks of 600 and moves to 900. The last case lies beyond the limit: 1e6 s at
    // 3600 is about 277 marks.
    const std::pair<double, double> cases[] = {{0, 1},      {12, 1},     {13, 2},
                                               {59, 5},     {300, 30},   {1800, 300},
                                               {7200, 600}, {7201, 900}, {1e6, 3600}};
    for (const auto& [seconds, step] : cases)
        EXPECT_EQ(voice::tick_step(seconds), step) << seconds;
}

// Names the lesson first and adds the options under test; without --voice among them no voice is
// given.
std::vector<std::string> tool_args(std::vector<std::string> more) {
    std::vector<std::string> args = {"--wordlists", kWordlists.string(), "-C", "BC1", "-g", "REA",
                                     "-l",          "REA Words"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

TEST(TimelineSvgTest, TheToolWritesThePicture) {
    TempDir dir;
    const std::string voice = (fixtures() / "voice" / "test_voice.onnx").string();
    // Alone: no audio and no file but the picture.
    auto r = run_tool("orvy_voice", tool_args({"--preset", "Recognition", "--voice", voice,
                                               "--timeline", (dir / "t.svg").string()}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("# wrote " + (dir / "t.svg").string() + "  ("), std::string::npos);
    const Svg alone = parse(read_bytes(dir / "t.svg"));
    ASSERT_TRUE(alone.well_formed) << alone.error;
    // at() throws when no rectangle has the class "voice", so a picture without answers fails here
    // too.
    EXPECT_GT(alone.rects.at("voice"), 0);
    // Counts the entries of the folder: the picture must be the one file in it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    // With the render, the same pieces (their lengths now the said ones).
    r = run_tool("orvy_voice",
                 tool_args({"--preset", "Recognition", "--voice", voice, "--timeline",
                            (dir / "t.svg").string(), "--wav", (dir / "t.wav").string()}));
    ASSERT_EQ(r.status, 0) << r.err;
    const Svg rendered = parse(read_bytes(dir / "t.svg"));
    // Compares the number of pieces of each kind, not their lengths.
    EXPECT_EQ(rendered.rects, alone.rects);

    // Its errors, as those of the other outputs.
    fs::create_directory(dir / "folder.svg");
    // The expected error is a prefix, so the system's own reason after the path is not pinned.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {tool_args({"--timeline"}), 2, "usage: orvy_voice"},
        {tool_args({"--timeline", (dir / "folder.svg").string()}), 1,
         "IOError: cannot write " + (dir / "folder.svg").string()},
        {tool_args({"--timeline", (dir / "none" / "t.svg").string()}), 1,
         "IOError: cannot write " + (dir / "none" / "t.svg").string()},
    };
    for (const auto& c : cases) {
        r = run_tool("orvy_voice", c.args);
        EXPECT_EQ(r.status, c.status) << c.err;
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
    }
    // The tool must not create an absent parent folder on the way to its error.
    EXPECT_FALSE(fs::exists(dir / "none"));
}

}  // namespace
