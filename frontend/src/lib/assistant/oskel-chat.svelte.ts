// One Oskel conversation, kept in memory while its panel is shown: sending a prompt with its
// context, the streamed reply, and the plans the replies propose, which change the workspace
// only once approved. The journal gets sizes, tool names and ids, never what was typed or read.
import type { SidebarScope } from '$lib/scope/scope-record';
import { buildAssistantContext, type ContextSource } from './assistant-context';
import type { GenerateStream } from './chat-host';
import { errorLogData, planLogData, promptLogData } from './debug-data';
import { mentionsInPrompt, type MentionCandidate } from './mentions';
import { executePlan, type PlanHost } from './plan-execution';
import { EMPTY_REPLY, fallbackTaskPlan, parseReply, type ProposedPlan } from './plan-parsing';
import { PINNED_VIEWS } from '$lib/panes/tab-paths';
import { lastSegment as lastPart, withoutMd } from '$lib/tree/tree-rules';

export interface ChatMessage {
  id: string;
  sender: 'user' | 'oskel';
  text: string;
  referencedPages?: string[];
  proposedPlan?: ProposedPlan;
  status?: 'pending' | 'executed' | 'rejected';
  /** Why the last approval failed; the card stays pending. */
  error?: string;
}

export const ERROR_PREFIX = 'An error occurred while generating with Oskel: ';

export interface ChatDeps {
  installed: () => boolean;
  scope: () => SidebarScope;
  activePath: () => readonly string[];
  device: () => string;
  context: () => ContextSource;
  candidates: () => MentionCandidate[];
  cachedContent: (path: string) => string | undefined;
  readNote: (path: string) => Promise<{ content?: unknown } | null>;
  stream: GenerateStream;
  debugLog: (message: string, data: unknown) => void;
  host: PlanHost;
  now?: () => number;
}

const VIEWS: ReadonlySet<string> = new Set(PINNED_VIEWS);

export class OskelChat {
  messages = $state<ChatMessage[]>([]);
  generating = $state(false);
  streamed = $state('');
  attachedPages = $state<string[]>([]);

  constructor(private readonly deps: ChatDeps) {}

  private now() {
    return (this.deps.now ?? Date.now)();
  }

  attach(name: string): void {
    if (!this.attachedPages.includes(name)) this.attachedPages = [...this.attachedPages, name];
  }

  detach(name: string): void {
    this.attachedPages = this.attachedPages.filter((n) => n !== name);
  }

  private referencedPages(prompt: string): string[] {
    const pages = [...this.attachedPages];
    for (const name of mentionsInPrompt(prompt, this.deps.candidates())) if (!pages.includes(name)) pages.push(name);
    const scope = this.deps.scope();
    if (scope.isPinned && scope.type === 'page' && scope.label) {
      const pinned = withoutMd(scope.label);
      if (!pages.includes(pinned)) pages.unshift(pinned);
    }
    return pages;
  }

  /** Title, page context and scope of a prompt, by how the scope is set. */
  private async framing(): Promise<{ title: string; pageContext: string; scopeNodeId: string | null; scopeLabel: string }> {
    const scope = this.deps.scope();
    const active = this.deps.activePath().join('/');
    const isPage = active !== '' && !VIEWS.has(active);
    // A manual scope keeps the type it had before; its label names the selection the context holds.
    if (scope.mode === 'manual') return { title: 'Workspace', pageContext: '', scopeNodeId: null, scopeLabel: scope.label || 'Manual Scope' };
    if (scope.isPinned && scope.type === 'workspace') return { title: 'Workspace', pageContext: '', scopeNodeId: null, scopeLabel: 'Workspace' };
    if (scope.isPinned && (scope.type === 'page' || scope.type === 'folder')) {
      const label = withoutMd(scope.label);
      let pageContext = '';
      if (scope.type === 'page' && scope.nodeId) {
        pageContext = this.deps.cachedContent(scope.nodeId) ?? '';
        if (this.deps.cachedContent(scope.nodeId) === undefined) {
          const note = await this.deps.readNote(scope.nodeId).catch(() => null);
          pageContext = typeof note?.content === 'string' ? note.content : '';
        }
      }
      return { title: label, pageContext, scopeNodeId: scope.nodeId, scopeLabel: label };
    }
    if (!scope.isPinned && isPage) {
      const name = withoutMd(lastPart(active));
      return { title: name, pageContext: this.deps.cachedContent(active) ?? '', scopeNodeId: active, scopeLabel: name };
    }
    return {
      title: scope.isPinned ? lastPart(active) || 'Active Note' : 'Workspace',
      pageContext: isPage ? (this.deps.cachedContent(active) ?? '') : '',
      scopeNodeId: null,
      scopeLabel: 'Workspace',
    };
  }

  async send(prompt: string): Promise<void> {
    const trimmed = prompt.trim();
    if (!this.deps.installed() || !trimmed || this.generating) return;
    const referencedPages = this.referencedPages(prompt);
    this.messages = [
      ...this.messages,
      { id: String(this.now()), sender: 'user', text: prompt, ...(referencedPages.length ? { referencedPages } : {}) },
    ];
    this.generating = true;
    this.streamed = '';
    const framing = await this.framing();
    const history = this.messages.map(({ sender, text }) => ({ sender, text }));
    const contextPayload = buildAssistantContext(this.deps.context(), prompt, history);
    const scope = this.deps.scope();
    this.deps.debugLog(
      '[Oskel UI] User Submitted Prompt',
      promptLogData(prompt, {
        scope: framing.scopeLabel,
        scopeNodeId: framing.scopeNodeId,
        activeDocument: contextPayload.activePageId,
        referencedPages,
        contextMode: scope.mode ?? 'workspace',
      }),
    );
    const payload = {
      prompt,
      title: framing.title,
      pageContext: framing.pageContext,
      model: 'oskel',
      device: this.deps.device(),
      activePageId: contextPayload.activePageId,
      openTabIds: contextPayload.openTabIds,
      scopeMode: contextPayload.scopeMode,
      manualScopePageIds: contextPayload.manualScopePageIds,
      mentionedPages: referencedPages,
      scopeNodeId: framing.scopeNodeId,
      scopeLabel: framing.scopeLabel,
      contextPayload,
    };
    const started = this.now();
    let reply = '';
    await new Promise<void>((resolve) => {
      void this.deps.stream(
        payload,
        (token) => {
          reply += token;
          this.streamed = reply;
        },
        () => {
          this.generating = false;
          this.streamed = '';
          this.deps.debugLog('[Oskel UI] Stream Received Successfully', { totalChars: reply.length, streamDurationMs: this.now() - started });
          this.finish(prompt, reply, referencedPages);
          resolve();
        },
        (error) => {
          const text = error?.message || 'AI generation failed';
          console.error('Oskel assistant stream error:', error);
          this.deps.debugLog('[Oskel UI] Generation Error Encountered', errorLogData(text));
          this.generating = false;
          this.streamed = '';
          this.append({ sender: 'oskel', text: ERROR_PREFIX + text });
          resolve();
        },
      );
    });
  }

  private append(message: Omit<ChatMessage, 'id'>) {
    this.messages = [...this.messages, { id: String(this.now()), ...message }];
  }

  private finish(prompt: string, reply: string, referencedPages: string[]) {
    const parsed = parseReply(reply);
    const refs = referencedPages.length ? { referencedPages } : {};
    if (parsed.plan) {
      this.deps.debugLog('[Oskel UI] Parsed Execution Plan from Oskel Response', planLogData(parsed.plan));
      this.append({ sender: 'oskel', text: parsed.text, proposedPlan: parsed.plan, status: 'pending', ...refs });
      return;
    }
    const scope = this.deps.scope();
    const fallback = fallbackTaskPlan(prompt, { label: scope.label, nodeId: scope.nodeId });
    if (fallback?.plan) {
      this.append({ sender: 'oskel', text: fallback.text, proposedPlan: fallback.plan, status: 'pending', ...refs });
      return;
    }
    this.append({ sender: 'oskel', text: reply || EMPTY_REPLY });
  }

  private update(index: number, change: Partial<ChatMessage>) {
    this.messages = this.messages.map((m, i) => (i === index ? { ...m, ...change } : m));
  }

  async approve(index: number): Promise<void> {
    const message = this.messages[index];
    if (!message?.proposedPlan || message.status !== 'pending') return;
    const plan = message.proposedPlan;
    this.deps.debugLog('[Oskel UI] Executing Proposed Plan Action', planLogData(plan));
    const outcome = await executePlan(plan, message.text, message.referencedPages, this.deps.host);
    if (outcome.ok) {
      this.deps.debugLog('[Oskel UI] Plan Execution Succeeded', { tool: plan.tool });
      this.update(index, { status: 'executed', error: undefined });
    } else {
      console.error('Failed to execute plan:', outcome.error);
      this.deps.debugLog('[Oskel UI] Plan Execution Failed', { tool: plan.tool, ...errorLogData(outcome.error) });
      this.update(index, { error: outcome.error });
    }
  }

  dismiss(index: number): void {
    const message = this.messages[index];
    if (!message?.proposedPlan || message.status !== 'pending') return;
    this.deps.debugLog('[Oskel UI] User Rejected Proposed Plan', { tool: message.proposedPlan.tool });
    this.update(index, { status: 'rejected' });
  }

  async retry(index: number): Promise<void> {
    if (index <= 0 || this.generating) return;
    const prompt = this.messages[index - 1].text;
    this.deps.debugLog('[Oskel UI] Retrying Prompt', { promptChars: prompt.length });
    this.messages = this.messages.slice(0, index);
    await this.send(prompt);
  }
}
