// The paced stream in virtual time: the piece split, the delays and the formulation wait, every
// end (normal, piece limit, abort mid-stream and during the formulation wait, time-out) with its
// events and console lines, the abort seen within one slice of a long delay, and the echoed
// request id.
#include "ai/reply_pacer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace kestry::ai {
namespace {

using namespace std::chrono;

struct Recorded {
  std::string event;
  Json payload;
  milliseconds at;
};

// A clock that moves only when the pacer sleeps, and a sink that notes when each event came.
class VirtualStream {
 public:
  // No real time passes: pace_reply() sleeps, the sleep moves `now_`, and the next clock reading
  // sees it. The functions capture `this`, so the object must stay where it was built.
  VirtualStream() {
    clock_.now = [this] { return origin_ + now_; };
    clock_.sleep = [this](milliseconds d) {
      EXPECT_LE(d, kSleepSlice);
      now_ += d;
      // The hook runs after the time has moved, so it sees the moment at which the sleep ends.
      if (on_sleep) on_sleep(now_);
    };
    sink_ = [this](std::string_view event, const Json& payload) {
      events.push_back({std::string(event), payload, now_});
    };
  }

  // Neither `now_` nor `events` is reset, so a second call on the same object would start late and
  // append to the first one's events; the tests build a new stream for each run.
  void pace(const GenerationJob& job, std::string_view reply, PromptSize prompt = {}) {
    pace_reply({sink_, console_, clock_}, job, reply, origin_, prompt);
  }

  std::vector<std::string> tokens() const {
    std::vector<std::string> out;
    for (const auto& e : events) {
      // The closing `ai:token` event has no `token` key, so it is left out here and counted by
      // ends() instead.
      if (e.payload.contains("token")) out.push_back(e.payload["token"]);
    }
    return out;
  }
  // The two closing events.
  std::vector<Json> ends() const {
    std::vector<Json> out;
    for (const auto& e : events) {
      if (!e.payload.contains("token"))
        out.push_back(Json{{"event", e.event}, {"payload", e.payload}});
    }
    return out;
  }
  std::string console() const { return out_.str(); }

  std::function<void(milliseconds)> on_sleep;
  std::vector<Recorded> events;

 private:
  PacerInstant origin_ = PacerInstant(hours(1));
  milliseconds now_{0};
  PacerClock clock_;
  EventSink sink_;
  std::ostringstream out_;
  AiConsole console_{out_, false};
};

GenerationJob toval(bool gpu = false) {
  GenerationJob job;
  job.persona = "toval";
  job.use_gpu = gpu;
  job.hard_timeout = kTovalLimits.hard_timeout;
  job.max_pieces = kTovalLimits.max_pieces;
  // The epoch is read when the job is built: aborts raised by earlier tests in the same process do
  // not count against it, while one raised later does. A test therefore builds its job before it
  // raises.
  job.abort_epoch = generation_abort_epoch();
  return job;
}

GenerationJob oskel(std::uint64_t delay_ms, bool gpu = false) {
  GenerationJob job;
  job.persona = "oskel";
  job.is_oskel = true;
  job.use_gpu = gpu;
  job.hardware.token_delay_oskel_ms = delay_ms;
  job.hard_timeout = kOskelLimits.hard_timeout;
  job.max_pieces = kOskelLimits.max_pieces;
  job.abort_epoch = generation_abort_epoch();
  return job;
}

// Gives n pieces and 2n - 1 characters, since no space follows the last word: words(60) is 119
// characters, the figure in the Oskel summary.
std::string words(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += i ? " w" : "w";
  return text;
}

Json end_pair(const char* kind, const char* device) {
  Json token = {{"done", true}};
  Json done = Json::object();
  // The normal end puts the same content in both events. The other kinds add the kind to `done` in
  // the token event, while the stream event holds the kind without `done`.
  if (std::string(kind) == "done") {
    done["done"] = true;
  } else {
    token[kind] = true;
    done[kind] = true;
  }
  token["device"] = device;
  done["device"] = device;
  return Json::array({Json{{"event", "ai:token"}, {"payload", token}},
                      Json{{"event", "ai-stream-done"}, {"payload", done}}});
}

TEST(ReplyPacer, PiecesEndAfterEachSpace) {
  using V = std::vector<std::string_view>;
  EXPECT_EQ(split_reply_pieces("one two three"), (V{"one ", "two ", "three"}));
  EXPECT_EQ(split_reply_pieces("a  b "), (V{"a ", " ", "b "}));
  EXPECT_EQ(split_reply_pieces("line\nbreak\ttab"), (V{"line\nbreak\ttab"}));
  EXPECT_EQ(split_reply_pieces(""), V{});
}

TEST(ReplyPacer, Delays) {
  // The GPU figures are a third of the set delay, rounded down: 28 gives 9. On the CPU the delay
  // is used as it is, and 0 stays 0.
  const struct {
    std::uint64_t oskel_ms;
    bool gpu;
    long expected;
  } cases[] = {{15, true, 5}, {18, true, 6}, {28, true, 9}, {28, false, 28}, {0, false, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(piece_delay(oskel(c.oskel_ms, c.gpu)).count(), c.expected) << c.oskel_ms;
  }
  EXPECT_EQ(piece_delay(toval(false)).count(), 24);
  EXPECT_EQ(piece_delay(toval(true)).count(), 20);

  VirtualStream stream;
  stream.pace(oskel(28, true), "a b c");
  ASSERT_EQ(stream.events.size(), 5u);
  EXPECT_EQ(stream.events[0].at, milliseconds(0));
  EXPECT_EQ(stream.events[1].at, milliseconds(9));
  EXPECT_EQ(stream.events[2].at, milliseconds(18));
  EXPECT_EQ(stream.ends(), end_pair("done", "gpu"));
}

TEST(ReplyPacer, TovalWaitsBeforeTheFirstPiece) {
  // The waits fit 240 + 30 × (count mod 4): 5 gives 240 + 30, 3 gives 240 + 90, and 4 comes back
  // to 240, as does no count.
  const struct {
    std::optional<std::uint64_t> count;
    long first_ms;
  } cases[] = {{std::nullopt, 240}, {5, 270}, {3, 330}, {4, 240}};
  for (const auto& c : cases) {
    VirtualStream stream;
    auto job = toval();
    job.payload.regeneration_count = c.count;
    stream.pace(job, "one two three");
    EXPECT_EQ(stream.tokens(), (std::vector<std::string>{"one ", "two ", "three"}));
    EXPECT_EQ(stream.events[0].at.count(), c.first_ms);
    EXPECT_EQ(stream.events[1].at.count(), c.first_ms + 24);
    EXPECT_EQ(stream.ends(), end_pair("done", "cpu"));
    EXPECT_EQ(stream.events[0].payload,
              (Json{{"token", "one "}, {"done", false}, {"device", "cpu"}}));
    // The total includes a 24 ms delay after the last piece too: three pieces make 72 ms on top of
    // the first wait, so 240 becomes 312.
    EXPECT_EQ(stream.console(),
              "[Kestry AI Engine] Finished stream in " + std::to_string(c.first_ms + 72) + "ms\n");
  }
}

TEST(ReplyPacer, ThePieceLimitEndsNormally) {
  VirtualStream stream;
  stream.pace(toval(), words(900));
  EXPECT_EQ(stream.tokens().size(), 512u);
  EXPECT_EQ(stream.ends(), end_pair("done", "cpu"));
}

TEST(ReplyPacer, AnEmptyReply) {
  VirtualStream stream;
  stream.pace(oskel(10), "", {7, 30});
  EXPECT_EQ(stream.events.size(), 2u);
  EXPECT_EQ(stream.ends(), end_pair("done", "cpu"));
  EXPECT_NE(stream.console().find("Time to First Token (TTFT): 0 ms\n"), std::string::npos);
  EXPECT_NE(stream.console().find("Prompt Input Context:       7 tokens (~30 characters)\n"),
            std::string::npos);
}

TEST(ReplyPacer, AbortMidStream) {
  VirtualStream stream;
  const auto job = toval(true);
  stream.on_sleep = [&](milliseconds) {
    // True during the sleep after the second piece, so the abort is found before the third goes
    // out. In the formulation wait the count is still 0.
    if (stream.tokens().size() == 2) raise_generation_abort();
  };
  stream.pace(job, words(10));
  EXPECT_EQ(stream.tokens().size(), 2u);
  EXPECT_EQ(stream.ends(), end_pair("cancelled", "gpu"));
  EXPECT_EQ(stream.console(), "[Kestry AI Engine] Generation aborted by user.\n");
}

TEST(ReplyPacer, AbortWhileFormulating) {
  VirtualStream stream;
  const auto job = toval();
  stream.on_sleep = [](milliseconds now) {
    // An exact match, so one of the slices of the 240 ms wait has to end at 100 ms. With a slice
    // length that steps over 100, no abort would be raised.
    if (now == milliseconds(100)) raise_generation_abort();
  };
  stream.pace(job, words(10));
  EXPECT_TRUE(stream.tokens().empty());
  EXPECT_EQ(stream.ends(), end_pair("cancelled", "cpu"));
  EXPECT_EQ(stream.events[0].at, milliseconds(100));
  EXPECT_EQ(stream.console(), "[Kestry AI Engine] Toval generation aborted during formulation.\n");
}

TEST(ReplyPacer, AnAbortInALongDelayIsSeenAtTheNextSlice) {
  VirtualStream stream;
  const auto job = oskel(1000);
  std::optional<milliseconds> raised;
  stream.on_sleep = [&](milliseconds now) {
    // Raised at the first slice end from 502 ms on, and noted because that moment depends on the
    // slice length. The second piece is due at 1000 ms, so a check made between pieces alone would
    // come too late.
    if (!raised && now >= milliseconds(502)) {
      raise_generation_abort();
      raised = now;
    }
  };
  stream.pace(job, words(5));
  ASSERT_TRUE(raised);
  EXPECT_EQ(stream.tokens().size(), 1u);
  EXPECT_LE(stream.events.back().at - *raised, kSleepSlice);
  EXPECT_EQ(stream.ends(), end_pair("cancelled", "cpu"));
  EXPECT_NE(stream.console().find("Tokens Emitted Before Cancel: 1 tokens\n"), std::string::npos);
}

TEST(ReplyPacer, HardTimeOut) {
  VirtualStream stream;
  stream.pace(oskel(1000), words(100));
  // The limit is tested before each piece: the piece at exactly 80 s still goes out.
  EXPECT_EQ(stream.tokens().size(), 81u);
  // The 81 pieces leave at 0 to 80 s, and the delay after the last runs to 81 s, where the limit
  // stops the stream. That is why the report gives 81.00s beside a limit of 80s.
  EXPECT_EQ(stream.ends(), end_pair("timeout", "cpu"));
  const std::string rule(80, '=');
  EXPECT_NE(stream.console().find("\n" + rule +
                                  "\n⚠️ [OSKEL 12B LOCAL CO-PILOT] HARD TIMEOUT REACHED (80s "
                                  "limit)\n" +
                                  rule +
                                  "\nTokens Emitted Before Timeout: 81 tokens\nElapsed Time:    "
                                  "              81.00s (81000 ms)\nStatus:                     "
                                  "   TIMEOUT\n" +
                                  rule + "\n\n"),
            std::string::npos)
      << stream.console();
}

TEST(ReplyPacer, OskelConsoleDuringAndAfterTheStream) {
  VirtualStream stream;
  stream.pace(oskel(40), words(60), {100, 380});
  const std::string rule(80, '=');
  // The 25th piece leaves after 24 delays of 40 ms, so at 0.96 s, and 25 / 0.96 = 26.0 a second;
  // the 50th leaves at 1.96 s. The total counts 60 delays, 2400 ms, which gives 25.0 a second and
  // 40.0 ms each. 60 is no multiple of 25, so no third progress line appears.
  EXPECT_EQ(stream.console(),
            "[Oskel 12B] ⏱️ Time-To-First-Token (TTFT): 0ms\n"
            "[Oskel 12B] ⏳ Generated  25 tokens (Elapsed:  0.96s | Speed:  26.0 tok/s)\n"
            "[Oskel 12B] ⏳ Generated  50 tokens (Elapsed:  1.96s | Speed:  25.5 tok/s)\n"
            "\n" +
                rule + "\n✅ [OSKEL 12B LOCAL CO-PILOT] GENERATION COMPLETED\n" + rule +
                "\nOutput Generated:           60 tokens (~119 characters)\n"
                "Prompt Input Context:       100 tokens (~380 characters)\n"
                "Total Session Tokens:       160 tokens\n"
                "Time to First Token (TTFT): 0 ms\n"
                "Total Generation Time:      2.40 s (2400 ms)\n"
                "Average Throughput:         25.0 tokens/sec\n"
                "Average Token Latency:      40.0 ms/token\n"
                "Status:                     SUCCESS (Full stream delivered to UI)\n" +
                rule + "\n\n");
}

TEST(ReplyPacer, EveryEventEchoesTheRequestId) {
  for (bool abort : {false, true}) {
    VirtualStream stream;
    auto job = toval();
    job.payload.request_id = "req-7";
    if (abort) {
      stream.on_sleep = [&](milliseconds now) {
        // The first piece leaves at 240 ms and the second is due at 264, so an abort at 260 leaves
        // one piece and the closing pair: the three events asked for below.
        if (now == milliseconds(260)) raise_generation_abort();
      };
    }
    stream.pace(job, words(20));
    ASSERT_GE(stream.events.size(), 3u);
    for (const auto& e : stream.events) EXPECT_EQ(e.payload["requestId"], "req-7") << e.event;
  }
}

}  // namespace
}  // namespace kestry::ai
