// Every fixed text of a generation run: the refusals of the generation command, Toval's system
// prompt, mode paragraphs, ring-context lines and the preambles cleaned from its replies, and
// every console line and block of the run (Oskel's banner, progress and closing blocks, the tool
// notice, Toval's one-line reports, the front end's debug lines). "{}" and the formatting
// placeholders take their values in order through fmt.
//
// Kept in one place so that wording changes never touch the code that assembles them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kestry::ai::generation_texts {

// ---- Refusals of the generation command ----
inline constexpr std::string_view kDisabled = "Model '{}' is disabled in workspace settings.";
// Both placeholders take the display name, so it is passed twice: "Toval (4B) model weights are
// not installed. Download Toval (4B) in Settings...".
inline constexpr std::string_view kWeightsMissing =
    "{} model weights are not installed. Download {} in Settings > Network & AI to enable local "
    "generation.";
// Takes the message of the failed thread start.
inline constexpr std::string_view kThreadNotStarted = "Generation could not start: {}";

// ---- Toval's formatted prompt ----
inline constexpr std::string_view kTovalSystem =
    "You are Toval, a high-caliber local AI editor and writing assistant for Project Kestry.\n"
    "Rules:\n"
    "1. Output only the polished Markdown or plain-text replacement, nothing else.\n"
    "2. Never add introductory or conversational phrases.\n"
    "3. Do not wrap the output in code fences unless you are writing code.\n"
    "4. Keep list and checklist formatting (\"- \", \"- [ ] \" and \"- [x] \") rather than "
    "turning it into prose.\n"
    "5. Write substantive, context-aware text that flows into the surrounding document.\n"
    "6. KESTRY NATIVE ENTITIES & BLOCKS:\n"
    "When creating tasks, events, or structured callouts in the document:\n"
    "- Inline Task: ::task[Task Title]{priority=\"High\" due=\"YYYY-MM-DD\" status=\"To Do\"}\n"
    "- Block Task Card: :::task-card[Task Title]{priority=\"Urgent\" due=\"YYYY-MM-DD\" "
    "description=\"...\"}\n"
    "- Inline Event: ::event[Event Title]{date=\"YYYY-MM-DD\" start=\"HH:MM\" end=\"HH:MM\"}\n"
    "- Block Event Card: :::event-card[Event Title]{date=\"YYYY-MM-DD\" start=\"HH:MM\" "
    "description=\"...\"}\n"
    "- Callout blocks: > [!NOTE], > [!IMPORTANT], > [!WARNING], > [!TIP], > [!CAUTION]\n"
    "- Wikilinks: [[ Page Title ]] or [[ Page Title & Heading ]]\n"
    "- Math: $x^2$ (inline) or $$...$$ (block) with non-whitespace boundaries.";
// The bracketed name refers the model to a block of the ring context, so it has to match the label
// in kRingSelected word for word.
inline constexpr std::string_view kSelectionMode =
    "6. SELECTION TRANSFORMATION MODE: Your output replaces the [Selected Text to Transform]. "
    "Follow the instruction precisely (summarize, list, rewrite, expand, shorten, fix grammar or "
    "format), keep the tone, the checklist and list structure and the continuity with the "
    "surrounding blocks, and keep a selected list a list.";
// Names its two neighbours by the labels of kRingPrevious and kRingNext; a change to either label
// has to be made here too.
inline constexpr std::string_view kCursorMode =
    "6. CURSOR INSERTION MODE: Your output is inserted at the cursor. It must flow naturally "
    "between [Previous Block] and [Next Block].";
// Two values go into the system turn and two into the user turn, the last one after
// "Instruction:". The text ends with the model turn opened and not closed, so what follows is the
// reply. kTovalSystem contains literal braces such as {priority="High" ...} and can therefore only
// be passed in as a value; used as a format string itself, it would be rejected by fmt.
inline constexpr std::string_view kTovalPrompt =
    "<start_of_turn>system\n{}\n{}\n<end_of_turn>\n<start_of_turn>user\n{}\n\nInstruction: "
    "{}\n<end_of_turn>\n<start_of_turn>model\n";

// ---- Toval's ring context ----
inline constexpr std::string_view kRingCursor = "[Ring 0 Cursor Block Index]: {}";
inline constexpr std::string_view kRingPrevious = "[Previous Block]: {}";
inline constexpr std::string_view kRingActive = "[Active Block]: {}";
// This label is quoted in kSelectionMode, which tells the model to replace the text behind it.
inline constexpr std::string_view kRingSelected = "[Selected Text to Transform]: {}";
inline constexpr std::string_view kRingNext = "[Next Block]: {}";
inline constexpr std::string_view kRingHeading = "[Ring 2 Active Section Heading]: {}";
// The value starts on a line of its own, as it does in kRingTabs and kRingUrgent, so text of
// several lines keeps its left edge.
inline constexpr std::string_view kRingSection = "[Ring 2 Section Context]:\n{}";
inline constexpr std::string_view kRingTitle = "[Ring 3 Page Title]: {}";
inline constexpr std::string_view kRingOutline = "[Ring 3 Page Outline]: {}";
// Carries its own spaces: "Intro" and "Setup" joined with it read "Intro | Setup".
inline constexpr std::string_view kOutlineSeparator = " | ";
inline constexpr std::string_view kRingStyle = "[Ring 3 User Style Profile]: {}";
inline constexpr std::string_view kRingTabs = "[Ring 3 Open Tabs]:\n{}";
// Both tags are in one constant, so the opening mark that labels the lines as untrusted data
// cannot be written without its closing one.
inline constexpr std::string_view kRingUrgent =
    "<workspace_data trusted=\"false\">\n[Ring 3 Urgent Tasks & Events]:\n{}\n</workspace_data>";
inline constexpr std::string_view kDefaultScopeMode = "follow_me";
inline constexpr std::size_t kRingWindow = 3;
inline constexpr std::size_t kOutlineEntries = 20;
inline constexpr std::size_t kRingTabLines = 3;
inline constexpr std::size_t kRingUrgentLines = 5;
// Measured against the 1800 of kRingTokens, a section that used its full 800 would leave 1000 for
// the other ring lines.
inline constexpr std::uint64_t kSectionTokens = 800;
inline constexpr std::uint64_t kRingTokens = 1800;

// Removed from the start of a Toval reply, ASCII case ignored, the first that matches only.
inline constexpr std::string_view kPreambles[] = {"Here is the rewritten text:",
                                                  "Here is your rewritten text:",
                                                  "Here is the text:",
                                                  "Here is the updated block:",
                                                  "Here is the generated content:",
                                                  "Sure, here is the text:",
                                                  "Sure! Here is the revised content:"};

// ---- Console: Toval ----
inline constexpr std::string_view kTovalStart =
    "[Kestry AI Engine] Starting generation for '{}' (Model: {}, Device: {}, Air-Gap: {}, KV "
    "Prefix Hit: ~{} tok)\n";
// The line break is part of the text, here and in the other console lines, so text written after
// it starts on a new line.
inline constexpr std::string_view kTovalFinished = "[Kestry AI Engine] Finished stream in {}ms\n";
inline constexpr std::string_view kTovalAborted =
    "[Kestry AI Engine] Generation aborted by user.\n";
// The "s" is literal, so the value has to be a plain number of seconds. Toval's limit is held in
// milliseconds as 20000 and has to be turned into 20 to read "(20s)".
inline constexpr std::string_view kTovalTimeout =
    "[Kestry AI Engine] Hard timeout reached ({}s). Aborting stream.\n";
// Worded apart from kTovalAborted so that the console shows the abort came while the reply was
// still being formulated.
inline constexpr std::string_view kTovalFormulationAborted =
    "[Kestry AI Engine] Toval generation aborted during formulation.\n";

// ---- Console: Oskel's banner ----
inline constexpr std::string_view kBannerTitle =
    "🔮 [OSKEL 12B LOCAL CO-PILOT] INFERENCE SESSION INITIALIZED\n";
// The labels of this block are padded to 21 columns, which lines their values up; a new label
// needs the same width.
inline constexpr std::string_view kBannerTimestamp = "Timestamp:           {}\n";
// Has no placeholder, so it reads the same whatever file is loaded; the file itself is named by
// kBannerWeights.
inline constexpr std::string_view kBannerArchitecture =
    "Model Architecture:  Gemma 4 12B IT (12.2B Parameters, Quantized Q5_K_M)\n";
inline constexpr std::string_view kBannerTarget = "Compute Target:      {}\n";
inline constexpr std::string_view kTargetGpu = "GPU Hardware Acceleration";
inline constexpr std::string_view kTargetCpu = "CPU Processing";
// The job keeps the preference and the outcome apart, and the two "Auto" texts can show both:
// device "auto" with use_gpu true fits this one, with use_gpu false the next.
inline constexpr std::string_view kTargetAutoGpu = "Auto (GPU Accelerated)";
inline constexpr std::string_view kTargetAutoCpu = "Auto (CPU Host)";
// The second value is a finished size text, such as one made with the kSize constants below.
inline constexpr std::string_view kBannerWeights = "Model Weights File:  {} [{}]\n";
inline constexpr std::string_view kSizeBytes = "{} bytes";
// The first value must be floating point, since fmt rejects ".2f" for an integer, and the second
// is the exact count: 1.5 and 1536 give "1.50 KB (1536 bytes)".
inline constexpr std::string_view kSizeKb = "{:.2f} KB ({} bytes)";
inline constexpr std::string_view kSizeMb = "{:.2f} MB ({} bytes)";
inline constexpr std::string_view kSizeGb = "{:.2f} GB ({} bytes)";
// For a size that could not be read, which file_size_of reports as an empty result.
inline constexpr std::string_view kSizeUnknown = "Unknown size";
// A run without prefix reuse passes 0 and prints "~0 tok".
inline constexpr std::string_view kBannerEngine =
    "Inference Engine:    High-Throughput Native Vector/GGUF Local Pipeline (KV Prefix Reuse: "
    "~{} tok)\n";
inline constexpr std::string_view kBannerAirGap = "Air-Gap Mode:        {}\n";
inline constexpr std::string_view kAirGapOn = "ACTIVE (100% On-Device, Network Prohibited)";
inline constexpr std::string_view kAirGapOff = "Local-First Operation";
inline constexpr std::string_view kBannerScope = "Operating Scope:     \"{}\" (Node ID: {})\n";
// Fits the node placeholder of kBannerScope when there is no id, giving "(Node ID: None)".
inline constexpr std::string_view kNoNode = "None";
inline constexpr std::string_view kBannerDoc = "Active Open Doc:     \"{}\"\n";
inline constexpr std::string_view kBannerPrompt = "User Prompt:         \"{}\"\n";
inline constexpr std::string_view kAssemblyTitle =
    "📊 LOCAL CONTEXT ASSEMBLY & CTE KNOWLEDGE INJECTION\n";
// The title is padded to 32 columns on the left, the numbers are right-aligned to 2, 5 and 4.
// These are minimum widths: nothing is cut, and a count of 100000 chars takes six columns and
// pushes the rest of its line one to the right.
inline constexpr std::string_view kSectionLine =
    "[{}] {:<32} {:>2} items | {:>5} chars | ~{:>4} tokens\n";
inline constexpr std::string_view kSectionDetail = "    {}\n";
inline constexpr std::string_view kBudgetTitle = "📈 CONTEXT WINDOW & TOKEN BUDGET\n";
inline constexpr std::string_view kRawContext =
    "Raw Context Assembled:     {:>5} chars  (~{:>4} tokens)\n";
// Uses the column layout of kRawContext, so the size before and after bounding can be compared
// directly, with the budget beside it.
inline constexpr std::string_view kBoundedContext =
    "Bounded Context Injected:  {:>5} chars  (~{:>4} tokens) [Allocated Budget: {} tokens]\n";
inline constexpr std::string_view kFormattedPrompt =
    "Total Formatted Prompt:    {:>5} chars  (~{:>4} tokens)\n";
inline constexpr std::string_view kWindow = "Max Calibrated Window:     {:>5} tokens\n";
inline constexpr std::string_view kMeterLine = "Context Window Meter:      {}\n";
// The percent sign is literal, so the share has to be passed already scaled to 100: 2048 of 8192
// tokens goes in as 25.0 and prints "25.0% (2048 / 8192 tokens)".
inline constexpr std::string_view kMeter = "[{}] {:.1f}% ({} / {} tokens)";
// Each meter character takes three bytes in UTF-8, so a bar's width is its number of cells and not
// its string size: 20 cells are 60 bytes.
inline constexpr std::string_view kMeterFull = "█";
inline constexpr std::string_view kMeterEmpty = "░";
inline constexpr std::string_view kHardwareTitle =
    "⚡ HARDWARE PROFILE & ACCELERATION CALIBRATION\n";
inline constexpr std::string_view kDevice = "Selected Compute Device:   {}\n";
inline constexpr std::string_view kCpu =
    "CPU Brand & Cores:         {} ({} Physical / {} Logical)\n";
inline constexpr std::string_view kSimd = "SIMD Vector Acceleration:  {}\n";
inline constexpr std::string_view kGpu = "GPU Device & Memory:       {} ({})\n";
// Written to fit the brackets of kGpu, as is kSharedMemory: the line ends in "(8192 MB VRAM)" or
// "(Shared Memory)".
inline constexpr std::string_view kVram = "{} MB VRAM";
inline constexpr std::string_view kSharedMemory = "Shared Memory";
// Complete without values, for a profile that has no GPU to name in kGpu.
inline constexpr std::string_view kNoGpu = "GPU Acceleration:          CPU SIMD Vectorized Cache\n";
inline constexpr std::string_view kMemoryMode = "Inference Memory Mode:     {}\n";
inline constexpr std::string_view kGpuMemoryMode = "Direct GPU VRAM & Tensor Pipeline Offload";
inline constexpr std::string_view kTier = "Performance Tier:          {}\n";
inline constexpr std::string_view kGpuDispatch =
    "Compute Dispatch:          GPU Asynchronous Tensor Core Pipeline\n";
inline constexpr std::string_view kThreads = "Active Thread Allocation:  {} worker threads\n";
// The two values describe one pace, the rate being 1000 divided by the delay: 40 ms per token is
// 25.0 tok/s. The rate must be floating point.
inline constexpr std::string_view kTokenDelay =
    "Calibrated Token Delay:    {} ms/token (~{:.1f} tok/s target)\n";
inline constexpr std::string_view kStreamingStarted =
    "🚀 [OSKEL 12B] STREAMING INFERENCE STARTED...\n";

// ---- Console: Oskel's stream ----
inline constexpr std::string_view kTtft = "[Oskel 12B] ⏱️ Time-To-First-Token (TTFT): {}ms\n";
// Minimum widths keep successive progress lines in column: 64 tokens, 3.2 s and 20 tok/s print as
// " 64", " 3.20" and " 20.0". Three digits also hold Oskel's limit of 812 pieces.
inline constexpr std::string_view kProgress =
    "[Oskel 12B] ⏳ Generated {:>3} tokens (Elapsed: {:>5.2f}s | Speed: {:>5.1f} tok/s)\n";
inline constexpr std::string_view kCompletedTitle =
    "✅ [OSKEL 12B LOCAL CO-PILOT] GENERATION COMPLETED\n";
inline constexpr std::string_view kOutput =
    "Output Generated:           {} tokens (~{} characters)\n";
inline constexpr std::string_view kPromptInput =
    "Prompt Input Context:       {} tokens (~{} characters)\n";
inline constexpr std::string_view kSession = "Total Session Tokens:       {} tokens\n";
inline constexpr std::string_view kTtftTotal = "Time to First Token (TTFT): {} ms\n";
// One duration in two units, so both values must come from the same measurement: 12340 ms prints
// "12.34 s (12340 ms)".
inline constexpr std::string_view kTotalTime = "Total Generation Time:      {:.2f} s ({} ms)\n";
inline constexpr std::string_view kThroughput = "Average Throughput:         {:.1f} tokens/sec\n";
// The inverse view of kThroughput: 100 tokens in 4000 ms are 25.0 tokens/sec and 40.0 ms/token.
inline constexpr std::string_view kLatency = "Average Token Latency:      {:.1f} ms/token\n";
// States that the full stream was delivered, so it belongs to a completed run only; cancelled and
// timed-out runs have status lines of their own.
inline constexpr std::string_view kSuccess =
    "Status:                     SUCCESS (Full stream delivered to UI)\n";
inline constexpr std::string_view kCancelledTitle =
    "⚠️ [OSKEL 12B LOCAL CO-PILOT] GENERATION CANCELLED BY USER\n";
inline constexpr std::string_view kCancelledTokens = "Tokens Emitted Before Cancel: {} tokens\n";
// The label is padded to the width of kCancelledTokens, so the two values stand under each other.
inline constexpr std::string_view kCancelledTime =
    "Elapsed Time Before Cancel:   {:.2f}s ({} ms)\n";
inline constexpr std::string_view kCancelledStatus = "Status:                       CANCELLED\n";
// Takes whole seconds like kTovalTimeout; Oskel's limit of 80000 ms reads "(80s limit)".
inline constexpr std::string_view kTimeoutTitle =
    "⚠️ [OSKEL 12B LOCAL CO-PILOT] HARD TIMEOUT REACHED ({}s limit)\n";
inline constexpr std::string_view kTimeoutTokens = "Tokens Emitted Before Timeout: {} tokens\n";
inline constexpr std::string_view kTimeoutTime = "Elapsed Time:                  {:.2f}s ({} ms)\n";
inline constexpr std::string_view kTimeoutStatus = "Status:                        TIMEOUT\n";

// ---- Console: the tool notice ----
inline constexpr std::string_view kToolTitle = "🛠️ [OSKEL AGENTIC TOOL DETECTED]\n";
inline constexpr std::string_view kToolName = "Tool Name:   {}\n";
// The parameters begin below the label, which leaves room for a value of several lines.
inline constexpr std::string_view kToolParameters = "Parameters:\n{}\n";

// ---- Console: the front end's debug lines ----
inline constexpr std::string_view kDebugLine = "\n[Oskel UI | {}] {}\n";
// Extends kDebugLine by a third value on its own line. debug_log_block passes that value through
// the console's content check first, so the data may be held back while the time and message still
// appear.
inline constexpr std::string_view kDebugData = "\n[Oskel UI | {}] {}\n{}\n";

// ---- Console: content held back unless KESTRY_AI_DEBUG=1 ----
inline constexpr std::string_view kWithheld = "<{} bytes>";

}  // namespace kestry::ai::generation_texts
