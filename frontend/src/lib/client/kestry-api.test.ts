import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeBridge, type FakeBridge } from './fake-bridge';
import { isFallbackStatus } from './fallbacks';
import { kestryAPI } from './kestry-api';

let bridge: FakeBridge;
let errors: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  bridge = createFakeBridge();
  window.__kestryBridge = bridge;
  errors = vi.spyOn(console, 'error').mockImplementation(() => {});
});

afterEach(() => {
  errors.mockRestore();
  kestryAPI.registerWorkspaceFlushHook(null);
  delete window.__kestryBridge;
});

const failWith = (name: string, error: unknown) =>
  bridge.handle(name, () => {
    throw error;
  });
const argsOf = (name: string) => bridge.calls.filter((c) => c.name === name).map((c) => c.args);

describe('failure forms', () => {
  it('publishes itself on the window', () => {
    expect(window.kestryAPI).toBe(kestryAPI);
  });

  it('rejects with the bare error text where the method rejects', async () => {
    failWith('validate_workspace_path', 'The home folder cannot be a workspace');
    await expect(kestryAPI.validateWorkspacePath('/root')).rejects.toBe('The home folder cannot be a workspace');
    await expect(kestryAPI.getBootstrapState()).rejects.toBe('Command get_bootstrap_state not found');
    failWith('save_settings', 'config is read-only');
    await expect(kestryAPI.writeSettings({ autoUpdatesEnabled: true })).rejects.toBe('config is read-only');
    expect(argsOf('save_settings')).toEqual([{ settings: { autoUpdatesEnabled: true } }]);
    await expect(kestryAPI.readDefaultWorkspacePath()).rejects.toBe('Command get_default_workspace_path not found');
  });

  it('rejects saves and deletes so the caller keeps its edit', async () => {
    failWith('save_note', 'disk full');
    failWith('delete_note', 'locked');
    await expect(kestryAPI.saveNote('Notes/A', 'text')).rejects.toBe('disk full');
    await expect(kestryAPI.deleteNote('Notes/A')).rejects.toBe('locked');
    expect(errors).toHaveBeenCalledWith('Error saving note:', 'disk full');
    expect(errors).toHaveBeenCalledWith('Error deleting note:', 'locked');
  });

  it('answers fallbacks for failing commands', async () => {
    expect(await kestryAPI.getEfficiencyMode()).toBe(false);
    expect(await kestryAPI.getAppVersion()).toBe('0.1.1');
    expect(await kestryAPI.getWorkspaceTree()).toEqual([]);
    expect(errors).toHaveBeenCalledWith('getWorkspaceTree error:', 'Command get_workspace_tree not found');
    expect(await kestryAPI.getDefaultWorkspacePath()).toBe('Documents/kestry-workspace');
    expect(await kestryAPI.getSettings()).toEqual({});
    expect(await kestryAPI.resetDatabase()).toEqual({ success: false });
    expect(await kestryAPI.deleteCalendar('work')).toBe(false);
    expect(errors).toHaveBeenCalledWith('deleteCalendar error:', 'Command delete_calendar not found');
    expect(await kestryAPI.syncWorkspaceNow()).toMatchObject({ opsApplied: 0, modifiedNotes: [], conflictsDetected: 0 });
  });

  it.each([
    ['updateScopedTask', 'update_scoped_task', () => kestryAPI.updateScopedTask({ id: 't1', status: 'Done' })],
    ['deleteScopedTask', 'delete_scoped_task', () => kestryAPI.deleteScopedTask('t1')],
    ['deleteScopedEvent', 'delete_scoped_event', () => kestryAPI.deleteScopedEvent('ev1')],
  ])('%s answers whether the change was stored', async (method, name, call) => {
    bridge.handle(name, () => null);
    expect(await call()).toBe(true);
    failWith(name, 'database is locked');
    expect(await call()).toBe(false);
    expect(errors).toHaveBeenCalledWith(`${method} error:`, 'database is locked');
  });

  it('never reports an unreadable network status as clean', async () => {
    const status = await kestryAPI.getNetworkSecurityStatus();
    expect(status).toMatchObject({
      statusLevel: 'notice',
      verdictTitle: 'Network status unavailable',
      safeForDecryption: false,
      isAirGapped: false,
    });
    expect('isNetworkCutEnforced' in status).toBe(false);
  });

  it('marks the locked default of an unreadable vault status as a stand-in', async () => {
    const status = await kestryAPI.checkWorkspaceStatus();
    expect(status).toMatchObject({ isSetup: false, isLocked: true, selectedAuthTypes: ['password'], autoLockMinutes: 15 });
    expect(isFallbackStatus(status)).toBe(true);
    bridge.handle('check_workspace_status', () => ({ isSetup: true, isLocked: false }));
    expect(isFallbackStatus(await kestryAPI.checkWorkspaceStatus())).toBe(false);
  });

  it.each([
    ['a bare text', 'Export cancelled', 'Export cancelled'],
    ['an error', new Error('Disk is read-only'), 'Disk is read-only'],
    ['anything else', 42, 'Export failed'],
  ])('exportToPdf turns %s into an Error', async (_kind, failure, message) => {
    failWith('export_to_pdf', failure);
    await expect(kestryAPI.exportToPdf({ title: 't', htmlContent: '', fileName: 'a.html' })).rejects.toThrow(message);
  });

  it.each([
    ['a bare text', 'Signature mismatch', 'Signature mismatch'],
    ['an error', new Error('Offline'), 'Offline'],
    ['anything else', 42, 'Failed to download update'],
  ])('downloadUpdate passes on %s as a text', async (_kind, failure, text) => {
    failWith('download_update', failure);
    await expect(kestryAPI.downloadUpdate()).rejects.toBe(text);
  });
});

describe('arguments', () => {
  it('strips a trailing data folder from picked and given workspace paths', async () => {
    bridge.handle('select_workspace_folder', () => 'C:\\Notes\\.kestry');
    expect(await kestryAPI.selectWorkspaceFolder()).toBe('C:\\Notes');
    bridge.handle('select_workspace_folder', () => null);
    expect(await kestryAPI.selectWorkspaceFolder()).toBeNull();
    bridge.handle('is_workspace_initialized', () => true);
    expect(await kestryAPI.isWorkspaceInitialized('D:/Work/.kestry')).toBe(true);
    expect(argsOf('is_workspace_initialized')).toEqual([{ workspacePath: 'D:/Work', vaultPath: 'D:/Work' }]);
  });

  it.each([
    [{ id: 't1', dueDate: '' }, { clearDueDate: true }],
    [{ id: 't1', dueDate: null, deadline: '2024-05-01' }, { clearDueDate: true }],
    [{ id: 't1', deadline: null }, { clearDeadline: true }],
    [{ id: 't1', dueDate: '', deadline: '' }, { clearDueDate: true, clearDeadline: true }],
    [{ id: 't1', title: 'Renamed' }, {}],
    [{ id: 't1', dueDate: '2024-05-01' }, {}],
  ])('updateScopedTask(%j) adds only the clear flags its keys ask for', async (task, flags) => {
    bridge.handle('update_scoped_task', () => null);
    const before = structuredClone(task);
    await kestryAPI.updateScopedTask(task);
    expect(argsOf('update_scoped_task')).toEqual([{ task: { ...task, ...flags } }]);
    expect(task).toEqual(before);
  });

  it('clears a subtask deadline only when the key is present and empty', async () => {
    bridge.handle('update_subtask', ({ subtask }) => subtask);
    await kestryAPI.updateSubtask({ id: 's1', deadline: '' });
    await kestryAPI.updateSubtask({ id: 's1', title: 'x' });
    expect(argsOf('update_subtask')).toEqual([
      { subtask: { id: 's1', deadline: '', clearDeadline: true } },
      { subtask: { id: 's1', title: 'x' } },
    ]);
  });

  it('sends absent optional values as null where the contract says so, and omits the rest', async () => {
    await kestryAPI.getScopedEvents();
    await kestryAPI.exportWorkspaceToMarkdown().catch(() => {});
    await kestryAPI.saveImage({ filename: 'a.png', mimeType: 'image/png', data: 'data:', width: 0, sizeBytes: 10 });
    expect(argsOf('get_scoped_events')).toEqual([{ scopeNodeId: null, calendarId: null }]);
    expect(argsOf('export_workspace_to_markdown')).toEqual([{}]);
    expect(argsOf('save_image')[0]).toMatchObject({ width: null, height: null, sizeBytes: 10 });
  });

  it("hands the web view plain copies of a store's observed records", async () => {
    // The web view's channel clones its message; a proxy cannot be cloned.
    bridge.handle('save_settings', (args) => structuredClone(args));
    const observed = new Proxy({ toval: false, oskel: false }, {});
    await kestryAPI.writeSettings({ enabledModels: observed });
    expect(argsOf('save_settings')).toEqual([{ settings: { enabledModels: { toval: false, oskel: false } } }]);
  });

  it('keeps the other persona when saving a compute device', async () => {
    bridge.handle('get_settings', () => ({ modelDevices: { toval: 'gpu' } }));
    bridge.handle('save_settings', () => null);
    await kestryAPI.setModelDevice('oskel', 'cpu');
    expect(argsOf('save_settings')).toEqual([{ settings: { modelDevices: { oskel: 'cpu', toval: 'gpu' } } }]);
    failWith('save_settings', 'read-only');
    await expect(kestryAPI.setModelDevice('oskel', 'gpu')).rejects.toBe('read-only');
  });
});

describe('window', () => {
  it('drives the window through the bridge', async () => {
    await kestryAPI.appMinimize();
    await kestryAPI.appMaximize();
    await kestryAPI.startWindowResize('south-east');
    expect(bridge.calls.filter((c) => c.kind === 'window')).toEqual([
      { kind: 'window', name: 'minimize', args: {} },
      { kind: 'window', name: 'toggleMaximize', args: {} },
      { kind: 'window', name: 'startResizing', args: { edge: 'south-east' } },
    ]);
  });

  it('sets the window title through the command only when the window refuses', async () => {
    bridge.handle('set_window_title', () => null);
    await kestryAPI.setWindowTitle('Plans');
    expect(document.title).toBe('Plans');
    expect(argsOf('set_window_title')).toEqual([]);
    failWith('window:setTitle', 'Command setTitle not allowed by ACL');
    await kestryAPI.setWindowTitle('Notes');
    expect(argsOf('set_window_title')).toEqual([{ title: 'Notes' }]);
  });

  it('answers the web view preference when the system theme cannot be read', async () => {
    window.matchMedia = vi.fn().mockReturnValue({ matches: true }) as never;
    expect(await kestryAPI.getSystemTheme()).toBe('dark');
    bridge.handle('get_system_theme', () => 'light');
    expect(await kestryAPI.getSystemTheme()).toBe('light');
  });

  it('flushes before closing, and closes even when the flush fails', async () => {
    const order: string[] = [];
    const unsubscribe = await kestryAPI.onSaveAndExitRequested(() => order.push('save-and-exit'));
    bridge.handle('close_app', () => {
      order.push('close_app');
      return new Promise(() => {});
    });
    kestryAPI.registerWorkspaceFlushHook(async () => {
      order.push('flush');
      throw new Error('disk gone');
    });
    void kestryAPI.appClose();
    await vi.waitFor(() => expect(order).toEqual(['save-and-exit', 'flush', 'close_app']));
    expect(bridge.callNames()[0]).toBe('window:hide');
    expect(errors).toHaveBeenCalledWith('Error flushing pending workspace saves on close:', expect.any(Error));
    unsubscribe();
  });

  it('destroys the window when close_app fails', async () => {
    failWith('close_app', 'busy');
    await kestryAPI.closeAppNative();
    expect(bridge.callNames()).toEqual(['window:hide', 'invoke:close_app', 'window:destroy']);
  });
});

describe('events', () => {
  it('normalises workspace changes and holds events until ready', async () => {
    const seen: unknown[] = [];
    kestryAPI.onWorkspaceChanged((change) => seen.push(change));
    await Promise.resolve();
    bridge.emit('workspace-changed', { vaultPath: '/w', tree: ['A'], modifiedNotes: ['A'] });
    expect(seen).toEqual([]);
    bridge.ready();
    expect(seen).toEqual([
      {
        tree: ['A'],
        workspacePath: '/w',
        vaultPath: '/w',
        isInitialized: true,
        modifiedNotes: ['A'],
        renamedNotes: [],
        tasksOrEventsChanged: false,
        conflictsDetected: 0,
      },
    ]);
  });

  it('honours an unsubscribe given before the subscription is in place', async () => {
    const seen: unknown[] = [];
    const unsubscribe = kestryAPI.onWorkspaceInvalidated((payload) => seen.push(payload));
    unsubscribe();
    await Promise.resolve();
    await Promise.resolve();
    bridge.ready();
    bridge.emit('workspace-invalidated', { workspacePath: '/w', exists: false, hasKestry: false });
    expect(seen).toEqual([]);
  });

  it('passes only light or dark theme changes', async () => {
    const seen: string[] = [];
    await kestryAPI.listenThemeChanged((theme) => seen.push(theme));
    bridge.ready();
    bridge.emit('kestry-theme-changed', 'dark');
    bridge.emit('kestry-theme-changed', 'purple');
    expect(seen).toEqual(['dark']);
  });

  it('answers an unsubscribe that does nothing when there is no bridge', async () => {
    delete window.__kestryBridge;
    const unsubscribe = await kestryAPI.onCloseRequested(() => {});
    expect(() => unsubscribe()).not.toThrow();
  });
});

describe('generateStream', () => {
  const run = async (events: Array<[string, unknown]>, command: () => unknown = () => null) => {
    bridge.ready();
    const tokens: string[] = [];
    const outcome = { done: 0, errors: [] as string[] };
    bridge.handle('ai_generate', () => {
      for (const [name, payload] of events) bridge.emit(name, payload);
      return command();
    });
    await kestryAPI.generateStream(
      { prompt: 'hi' },
      (t) => tokens.push(t),
      () => outcome.done++,
      (e) => outcome.errors.push(e.message),
    );
    return { tokens, ...outcome };
  };

  it('finishes once when the done token and the done event both arrive', async () => {
    const result = await run([
      ['ai:token', { token: 'Hel', done: false }],
      ['ai:token', 'lo'],
      ['ai:token', { token: '', done: false }],
      ['ai:token', { done: true, device: 'cpu' }],
      ['ai-stream-done', {}],
    ]);
    expect(result).toEqual({ tokens: ['Hel', 'lo'], done: 1, errors: [] });
    bridge.emit('ai:token', { token: 'late' });
    expect(result.tokens).toEqual(['Hel', 'lo']);
  });

  it('finishes with the error a final event carries', async () => {
    const result = await run([['ai:token', { done: true, error: "Model 'oskel' is disabled in workspace settings." }]]);
    expect(result.errors).toEqual(["Model 'oskel' is disabled in workspace settings."]);
  });

  it('finishes with its fixed text when the command fails with a bare text', async () => {
    const result = await run([], () => {
      throw 'busy';
    });
    expect(result).toEqual({ tokens: [], done: 0, errors: ['AI generation failed'] });
  });

  it('sends a fresh request id and reads only the events of its own job', async () => {
    bridge.ready();
    const seen: string[][] = [[], []];
    const done = [0, 0];
    let ids: string[] = [];
    bridge.handle('ai_generate', (args) => {
      ids.push(String((args as { payload: { requestId: string } }).payload.requestId));
      return null;
    });
    const first = await kestryAPI.generateStream({ prompt: 'a' }, (t) => seen[0].push(t), () => done[0]++);
    const second = await kestryAPI.generateStream({ prompt: 'b' }, (t) => seen[1].push(t), () => done[1]++);
    expect(ids).toEqual([first, second]);
    expect(first).not.toBe(second);
    expect(kestryAPI.streamsRunning()).toBe(2);
    bridge.emit('ai:token', { token: 'for b', requestId: second });
    bridge.emit('ai:token', { token: 'for a', requestId: first });
    bridge.emit('ai-stream-done', { requestId: second });
    expect(seen).toEqual([['for a'], ['for b']]);
    expect(done).toEqual([0, 1]);
    bridge.emit('ai:token', { done: true, requestId: first });
    expect(done).toEqual([1, 1]);
    expect(kestryAPI.streamsRunning()).toBe(0);
    ids = [];
  });

  it('stops listening without calling back once its signal is aborted', async () => {
    bridge.ready();
    bridge.handle('ai_generate', () => null);
    const heard: string[] = [];
    const stop = new AbortController();
    const id = await kestryAPI.generateStream({}, (t) => heard.push(t), () => heard.push('done'), undefined, { signal: stop.signal });
    stop.abort();
    bridge.emit('ai:token', { token: 'late', requestId: id });
    bridge.emit('ai-stream-done', { requestId: id });
    expect(heard).toEqual([]);
    expect(kestryAPI.streamsRunning()).toBe(0);
  });
});
