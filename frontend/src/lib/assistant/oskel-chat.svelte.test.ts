import { describe, expect, it, vi } from 'vitest';
import { defaultSidebarScope, type SidebarScope } from '$lib/scope/scope-record';
import type { GenerateStream } from './chat-host';
import { mentionCandidates } from './mentions';
import { ERROR_PREFIX, OskelChat, type ChatDeps } from './oskel-chat.svelte';
import type { PlanHost } from './plan-execution';

const PROMPT = 'create a task for Budget review about @Alpha';

/** A stream that answers each request with the next scripted reply, piece by piece, or fails. */
function scriptedStream(replies: Array<string | Error>) {
  const payloads: Record<string, unknown>[] = [];
  const stream: GenerateStream = async (payload, onToken, onDone, onError) => {
    payloads.push(payload);
    const reply = replies.shift() ?? '';
    if (reply instanceof Error) return onError?.(reply);
    for (const piece of reply.match(/.{1,5}/gs) ?? []) onToken?.(piece);
    onDone?.();
  };
  return { stream, payloads };
}

function chat(replies: Array<string | Error>, overrides: Partial<ChatDeps> = {}, host: Partial<PlanHost> = {}) {
  const logs: Array<[string, unknown]> = [];
  const { stream, payloads } = scriptedStream(replies);
  const scope: SidebarScope = { ...defaultSidebarScope(), label: 'Workspace' };
  const createScopedTask = vi.fn(async (task: Record<string, unknown>) => ({ id: 'task_1', ...task }));
  const deps: ChatDeps = {
    installed: () => true,
    scope: () => scope,
    activePath: () => ['Projects', 'Alpha.md'],
    device: () => 'cpu',
    context: () => ({ sidebarScope: scope, activePath: ['Projects', 'Alpha.md'], tabs: [], documents: {}, manualScopePagePaths: () => [] }),
    candidates: () => mentionCandidates(['Projects/Alpha.md']),
    cachedContent: (path) => (path === 'Projects/Alpha.md' ? 'Alpha page text' : undefined),
    readNote: async () => null,
    stream,
    debugLog: (message, data) => void logs.push([message, data]),
    host: { createScopedTask, notifyTaskUpdated: () => {}, ...host } as unknown as PlanHost,
    now: () => 1000,
    ...overrides,
  };
  return { chat: new OskelChat(deps), payloads, logs, createScopedTask };
}

describe('the Oskel conversation', () => {
  it('sends the prompt with its context and turns a plan reply into a pending card', async () => {
    const reply = 'Sure.\n```json\n{"tool": "create_task", "parameters": {"title": "Budget review"}}\n```';
    const { chat: c, payloads } = chat([reply]);
    await c.send(PROMPT);
    expect(payloads[0]).toMatchObject({ prompt: PROMPT, model: 'oskel', device: 'cpu', mentionedPages: ['Alpha'], scopeLabel: 'Workspace' });
    expect(c.messages.map((m) => [m.sender, m.text, m.status])).toEqual([
      ['user', PROMPT, undefined],
      ['oskel', 'Sure.', 'pending'],
    ]);
    expect(c.generating).toBe(false);
  });

  it.each([
    ['pinned to the workspace', { isPinned: true, type: 'workspace', label: 'Workspace' }, { scopeLabel: 'Workspace', scopeNodeId: null }],
    ['manual, over a pinned workspace', { mode: 'manual', isPinned: true, type: 'workspace', label: 'Manual (3 items)' }, { scopeLabel: 'Manual (3 items)', scopeNodeId: null }],
    ['manual, over a pinned page', { mode: 'manual', isPinned: true, type: 'page', nodeId: 'Projects/Alpha.md', label: 'Manual (1 item)' }, { scopeLabel: 'Manual (1 item)', scopeNodeId: null }],
    ['following the open page', { mode: 'follow_me', isPinned: false, type: 'page', label: 'Alpha' }, { scopeLabel: 'Alpha', scopeNodeId: 'Projects/Alpha.md' }],
  ] as const)('the payload names the scope when %s', async (_name, scope, expected) => {
    const record = { ...defaultSidebarScope(), ...scope } as SidebarScope;
    const { chat: c, payloads } = chat(['ok'], { scope: () => record });
    await c.send('hello');
    expect(payloads[0]).toMatchObject(expected);
  });

  it('approving runs the plan once and marks it executed', async () => {
    const { chat: c, createScopedTask } = chat(['{"tool": "create_task", "parameters": {"title": "Budget review"}}']);
    await c.send(PROMPT);
    await c.approve(1);
    await c.approve(1);
    expect(createScopedTask).toHaveBeenCalledTimes(1);
    expect(c.messages[1].status).toBe('executed');
  });

  it('a planner failure leaves the card pending with its reason', async () => {
    const { chat: c } = chat(['{"tool": "create_task", "parameters": {}}'], {}, { createScopedTask: async () => null });
    await c.send(PROMPT);
    await c.approve(1);
    expect(c.messages[1]).toMatchObject({ status: 'pending', error: 'Could not create the task.' });
  });

  it('a stream error becomes an Oskel message and the panel is ready again', async () => {
    const { chat: c } = chat([new Error("Model 'oskel' is disabled in workspace settings.")]);
    await c.send('hello');
    expect(c.messages[1].text).toBe(`${ERROR_PREFIX}Model 'oskel' is disabled in workspace settings.`);
    expect(c.generating).toBe(false);
  });

  it('dismiss rejects; retry sends the previous prompt again', async () => {
    const { chat: c, payloads } = chat(['{"tool": "query_tasks"}', 'plain answer']);
    await c.send('what is due?');
    c.dismiss(1);
    expect(c.messages[1].status).toBe('rejected');
    await c.retry(1);
    expect(payloads).toHaveLength(2);
    expect(c.messages.map((m) => m.text)).toEqual(['what is due?', 'what is due?', 'plain answer']);
  });

  it('does nothing while the model is not installed or the prompt is blank', async () => {
    const { chat: c, payloads } = chat(['x'], { installed: () => false });
    await c.send('hello');
    expect(payloads).toHaveLength(0);
    const other = chat(['x']);
    await other.chat.send('   ');
    expect(other.payloads).toHaveLength(0);
  });

  it('the journal gets no prompt, page text or plan parameters', async () => {
    const reply = '{"tool": "update_page_content", "parameters": {"content": "secret plan text"}}';
    const { chat: c, logs } = chat([reply], {}, { cachedContent: () => 'page', updateDocument: () => {}, saveNote: async () => {}, activePath: () => 'x', candidatePaths: () => [] } as Partial<PlanHost>);
    await c.send(PROMPT);
    await c.approve(1);
    const journal = JSON.stringify(logs);
    for (const secret of ['Budget review', 'secret plan text', 'Alpha page text']) expect(journal).not.toContain(secret);
    expect(journal).toContain('update_page_content');
  });
});
