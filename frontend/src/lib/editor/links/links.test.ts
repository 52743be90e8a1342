import { afterEach, describe, expect, it, vi } from 'vitest';
import { linkClick } from './link-clicks';
import { navigateToLinkTarget, type LinkHost } from './navigate-link';
import { wikilinkPath } from './wikilink-path';

afterEach(() => vi.restoreAllMocks());

/** A host over a few notes that records what following a link did. */
function recordingHost(notes: string[], failCreate: string[] = []) {
  const calls: string[] = [];
  const host: LinkHost = {
    currentPath: () => ['Projects', 'Plan'],
    jumpToHeading: (t) => (calls.push(`jump ${t.slug}|${t.text}`), true),
    saveNow: () => void calls.push('save'),
    resolveNotePath: (id) => notes.find((n) => n.toLowerCase() === id.toLowerCase() || n.split('/').pop()!.toLowerCase() === id.toLowerCase())?.split('/') ?? null,
    createFile: async (path) => {
      if (failCreate.includes(path)) throw new Error('taken');
      calls.push(`create ${path}`);
      return path;
    },
    openInNewTab: (parts) => void calls.push(`open ${parts.join('/')}`),
    setPendingHeadingScroll: (v) => void calls.push(`scroll ${v}`),
  };
  return { host, calls };
}

describe('following a link target', () => {
  const notes = ['Projects/Plan', 'Other', 'C#'];
  it.each([
    ['a heading of this page', '&Goals', ['jump goals|Goals']],
    ['a heading of another page', 'Other#Goals', ['save', 'scroll goals', 'open Other']],
    ['"&" splits before "#": page "C#", heading "Goals"', 'C#&Goals', ['save', 'scroll goals', 'open C#']],
    ['this page by name and a heading', 'Plan#Goals', ['save', 'jump goals|Goals']],
    ['a leading "/" is the workspace root', '/Projects/Plan', ['save']],
    ['a missing page is made beside this one', 'Ideas', ['save', 'create Projects/Ideas', 'open Projects/Ideas']],
    ['a missing page from the root is made at the root', '/Ideas', ['save', 'create Ideas', 'open Ideas']],
    ['"." and empty components are dropped', './New//Idea', ['save', 'create Projects/New/Idea', 'open Projects/New/Idea']],
    ['nothing at all', '', []],
  ])('%s', async (_name, target, expected) => {
    const { host, calls } = recordingHost(notes);
    await navigateToLinkTarget(target, '', '', host);
    expect(calls).toEqual(expected);
  });

  it.each(['../x', 'a/../../x', 'C:x', 'javascript:x', 'a\\b', 'file:///etc/passwd'])('refuses %j and only logs', async (target) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const { host, calls } = recordingHost(notes);
    await navigateToLinkTarget(target, '', '', host);
    expect(calls).toEqual([]);
    expect(warn).toHaveBeenCalledWith('Rejected unsafe wikilink target:', target);
  });

  it('creates at the root when the current folder refuses, and logs', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const { host, calls } = recordingHost(notes, ['Projects/Ideas']);
    await navigateToLinkTarget('Ideas#Start', '', '', host);
    expect(calls).toEqual(['save', 'create Ideas', 'scroll start', 'open Ideas']);
    expect(warn.mock.calls[0][0]).toBe('Could not create wikilink target in current folder, attempting at root:');
  });

  it('keeps components that only look like dots', () => {
    expect(wikilinkPath('/a/./b/.../c')).toBeNull();
    expect(wikilinkPath(' / a / . / b ')).toEqual({ parts: ['a', 'b'], rooted: true });
    expect(wikilinkPath('/')).toBeNull();
  });
});

describe('a click in the editor', () => {
  function clickOn(html: string) {
    const box = document.createElement('div');
    box.innerHTML = html;
    const calls: string[][] = [];
    const host = {
      follow: (...a: string[]) => void calls.push(['follow', ...a]),
      openExternal: (url: string) => void calls.push(['open', url]),
      clickTag: (name: string) => void calls.push(['tag', name]),
    };
    const taken = linkClick(box.querySelector('[data-hit]') ?? box.firstElementChild, host);
    return { taken, calls };
  }

  it.each([
    ['a wikilink', '<span class="kestry-wikilink" data-target="Plan#Goals" data-page-id="Plan" data-heading-slug="goals"><b data-hit>Plan</b></span>', [['follow', 'Plan#Goals', 'Plan', 'goals']]],
    ['an outside address goes to the opener', '<a href="HTTPS://example.com/x">x</a>', [['open', 'HTTPS://example.com/x']]],
    ['mail', '<a href="mailto:a@b.c">x</a>', [['open', 'mailto:a@b.c']]],
    ['an own address', '<a href="kestry://page/Projects%2FPlan">x</a>', [['follow', 'Projects/Plan', '', '']]],
    ['a relative note link', '<a href="My%20Note.md">x</a>', [['follow', 'My Note.md', '', '']]],
    ['a script address is only a target, and refused there', '<a href="javascript:alert(1)">x</a>', [['follow', 'javascript:alert(1)', '', '']]],
    ['a tag', '<span class="kestry-editor-tag" data-tag="#Work/Q3">#Work/Q3</span>', [['tag', 'work/q3']]],
  ])('%s', (_name, html, expected) => {
    expect(clickOn(html)).toEqual({ taken: true, calls: expected });
  });

  it('leaves other clicks to the editor', () => {
    expect(clickOn('<p>text</p>')).toEqual({ taken: false, calls: [] });
  });
});
