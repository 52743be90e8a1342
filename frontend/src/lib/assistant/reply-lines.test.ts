import { describe, expect, it } from 'vitest';
import { replyLines } from './reply-lines';

describe('the chat mini renderer', () => {
  it('reads headings, bullets, spacers and inline marks as runs of text', () => {
    expect(replyLines('### Due\n## Week\n- **one** and *two*\n\n<img src=x onerror=alert(1)> `a<b`')).toEqual([
      { kind: 'heading3', runs: [{ kind: 'text', text: 'Due' }] },
      { kind: 'heading2', runs: [{ kind: 'text', text: 'Week' }] },
      { kind: 'bullet', runs: [{ kind: 'bold', text: 'one' }, { kind: 'text', text: ' and ' }, { kind: 'italic', text: 'two' }] },
      { kind: 'spacer' },
      { kind: 'plain', runs: [{ kind: 'text', text: '<img src=x onerror=alert(1)> ' }, { kind: 'code', text: 'a<b' }] },
    ]);
  });
});
