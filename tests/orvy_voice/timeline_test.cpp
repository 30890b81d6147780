// The lesson's timeline against the audio the pipeline renders: the same
// pieces to the sample once the speaker is warm, the Morse and the pauses to
// the sample before anything is said, and the lookups a player and a picture
// make on it.
#include "orvy_voice/timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "orvy_voice/render_lesson.h"
#include "tests/support/lesson_fixture.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;
using voice::PieceKind;

const fs::path kWordlists = testing_support::fixture_wordlists_json();
const fs::path kVoice = testing_support::fixtures() / "voice" / "test_voice.onnx";

// A short generated lesson with the test voice, its Morse played twice.
voice::LessonJob voice_job(const std::string& preset) {
    voice::LessonJob job = testing_support::fixture_generated_job(voice::TOOL_DEFAULTS, 0.3, 11);
    job.preset = preset;
    job.repeats = 1;
    job.voice = kVoice;
    return job;
}

// Keeps what the pipeline hands a sink: the header, every sample, and (for
// a sink that needs no length) the pieces laid out after the header.
class RecordingSink : public voice::AudioSink {
  public:
    explicit RecordingSink(bool needs_length = true) : needs_length_(needs_length) {}
    voice::LessonHeader header;
    morse::Samples samples;
    bool late_piece = false;   // a piece came after its first sample
    size_t header_pieces = 0;  // in the header's timeline
    voice::SinkReport accept(const voice::LessonHeader& h,
                             const std::function<void()>& produce) override {
        header = h;
        header_pieces = h.timeline.pieces.size();
        produce();
        return {};
    }
    void write(std::span<const double> block) override {
        samples.insert(samples.end(), block.begin(), block.end());
    }
    bool needs_length() const override { return needs_length_; }
    void laid_out(std::span<const voice::TimelinePiece> pieces) override {
        for (const auto& piece : pieces) {
            late_piece = late_piece || piece.start < samples.size();
            header.timeline.pieces.push_back(piece);
            header.timeline.total += piece.length;
        }
    }

  private:
    bool needs_length_;
};

bool all_zero(const morse::Samples& s, const voice::TimelinePiece& piece) {
    const auto from = s.begin() + static_cast<std::ptrdiff_t>(piece.start);
    return std::all_of(from, from + static_cast<std::ptrdiff_t>(piece.length),
                       [](double x) { return x == 0.0; });
}

TEST(TimelineTest, BothLayoutsWithRepeatsAreTheRenderedAudioToTheSample) {
    for (const char* preset : {"Familiarity", "Recognition"}) {
        SCOPED_TRACE(preset);
        const voice::LessonJob job = voice_job(preset);
        voice::LessonRenderer renderer(testing_support::fixture_lesson_data());
        RecordingSink sink;
        renderer.render_lesson(job, sink);
        const voice::LessonTimeline& rendered = sink.header.timeline;

        // Computed again with the speaker that rendered it, nothing said anew.
        const voice::Speaker& speaker = *renderer.speaker(job);
        const size_t cached = speaker._cache.size();
        EXPECT_EQ(renderer.timeline(job), rendered);
        EXPECT_EQ(speaker._cache.size(), cached);

        // The rendered layout against the samples themselves.
        ASSERT_EQ(rendered.total, sink.samples.size());
        ASSERT_FALSE(rendered.pieces.empty());
        uint64_t at = 0;
        std::vector<int> plays(rendered.cards.size()), said(rendered.cards.size());
        for (const voice::TimelinePiece& piece : rendered.pieces) {
            ASSERT_EQ(piece.start, at);
            at += piece.length;
            if (piece.kind == PieceKind::pause) {
                EXPECT_TRUE(all_zero(sink.samples, piece)) << piece.start;
                continue;
            }
            ASSERT_TRUE(piece.card);
            EXPECT_FALSE(all_zero(sink.samples, piece)) << piece.start;
            const voice::TimelineCard& card = rendered.cards[*piece.card];
            if (piece.kind == PieceKind::morse) {
                ++plays[*piece.card];
                EXPECT_FALSE(card.keyed.empty());
            } else {
                ++said[*piece.card];
                // The answer's audio went after its last card; its length stays.
                EXPECT_EQ(speaker.said_length(card.said), piece.length);
            }
        }
        // Each card's Morse twice, its answer once; the Familiarity preset
        // says the answer first.
        for (size_t card = 0; card < rendered.cards.size(); ++card) {
            EXPECT_EQ(plays[card], 2) << card;
            EXPECT_EQ(said[card], 1) << card;
        }
        const bool speak_first = std::string(preset) == "Familiarity";
        const auto first_card = std::find_if(rendered.pieces.begin(), rendered.pieces.end(),
                                             [](const auto& p) { return p.card.has_value(); });
        EXPECT_EQ(first_card->kind, speak_first ? PieceKind::voice : PieceKind::morse);
    }
}

// A sink that needs no length gets the lesson laid out as it is read: the
// same samples, and the same timeline, each piece before its samples.
TEST(TimelineTest, LaidOutAsReadTheSameLessonAndTimeline) {
    for (const char* preset : {"Familiarity", "Recognition"}) {
        SCOPED_TRACE(preset);
        const voice::LessonJob job = voice_job(preset);
        voice::LessonRenderer whole(testing_support::fixture_lesson_data());
        RecordingSink first;
        whole.render_lesson(job, first);
        voice::LessonRenderer streamed(testing_support::fixture_lesson_data());
        RecordingSink as_read(false);
        const voice::RenderResult result = streamed.render_lesson(job, as_read);
        EXPECT_EQ(as_read.header.samples, 0u);
        EXPECT_LT(as_read.header_pieces, first.header_pieces);
        EXPECT_EQ(as_read.header.timeline, first.header.timeline);
        EXPECT_FALSE(as_read.late_piece);
        EXPECT_TRUE(as_read.samples == first.samples);
        EXPECT_EQ(result.samples, first.samples.size());
        EXPECT_GT(result.stats.spoken, 0);
    }
}

// Before the voice has said anything, only the answers' lengths are guessed:
// every Morse piece and every pause is the rendered one.
TEST(TimelineTest, AColdTimelineGuessesOnlyTheAnswers) {
    const voice::LessonJob job = voice_job("Recognition");
    voice::LessonRenderer cold(testing_support::fixture_lesson_data());
    const voice::LessonTimeline guessed = cold.timeline(job);
    voice::LessonRenderer warm(testing_support::fixture_lesson_data());
    RecordingSink sink;
    warm.render_lesson(job, sink);
    const voice::LessonTimeline& rendered = sink.header.timeline;

    ASSERT_EQ(guessed.pieces.size(), rendered.pieces.size());
    EXPECT_EQ(guessed.cards, rendered.cards);
    for (size_t i = 0; i < guessed.pieces.size(); ++i) {
        const voice::TimelinePiece& g = guessed.pieces[i];
        const voice::TimelinePiece& r = rendered.pieces[i];
        EXPECT_EQ(g.kind, r.kind) << i;
        EXPECT_EQ(g.card, r.card) << i;
        if (g.kind == PieceKind::voice)
            EXPECT_EQ(g.length,
                      voice::estimated_answer_samples(guessed.cards[*g.card].said, job.voice_rate));
        else
            EXPECT_EQ(g.length, r.length) << i;
    }
    EXPECT_DOUBLE_EQ(cold.estimate_seconds(job), guessed.seconds());
}

TEST(TimelineTest, LookupsAndLabels) {
    voice::LessonTimeline t;
    t.cards = {{"ABC", "alpha"}, {"", "bravo"}};
    t.pieces = {{PieceKind::pause, std::nullopt, 0, 100},
                {PieceKind::morse, 0, 100, 22050},
                {PieceKind::voice, 0, 22150, 11025},
                {PieceKind::pause, 1, 33175, 10},
                {PieceKind::voice, 1, 33185, 2205}};
    t.total = 35390;
    struct Case {
        uint64_t at;
        int piece;  // -1: none
        std::optional<size_t> card;
    } cases[] = {{0, 0, std::nullopt}, {99, 0, std::nullopt}, {100, 1, 0},   {33174, 2, 0},
                 {33175, 3, 1},        {35389, 4, 1},         {35390, -1, 1}};
    for (const Case& c : cases) {
        const voice::TimelinePiece* piece = t.piece_at(c.at);
        EXPECT_EQ(piece ? piece - t.pieces.data() : -1, c.piece) << c.at;
        EXPECT_EQ(t.card_at(c.at), c.card) << c.at;
    }
    EXPECT_EQ(voice::piece_label(t, t.pieces[0]), "Lead-in (pause, 0.0 s)");
    EXPECT_EQ(voice::piece_label(t, t.pieces[1]), "Card 1: ABC (Morse, 1.0 s)");
    EXPECT_EQ(voice::piece_label(t, t.pieces[2]), "Card 1: ABC (voice \"alpha\", 0.5 s)");
    EXPECT_EQ(voice::piece_label(t, t.pieces[4]), "Card 2: bravo (voice \"bravo\", 0.1 s)");
}

}  // namespace
