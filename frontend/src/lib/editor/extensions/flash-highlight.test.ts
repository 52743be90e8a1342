import { afterEach, expect, it, vi } from 'vitest';
import { Editor } from '@tiptap/core';
import { doc, node, p, t } from '../format/testing';
import { noteEditorExtensions } from './editor-extensions';
import { FLASH_CLASS, FLASH_MS, flashBlock } from './flash-highlight';

afterEach(() => vi.useRealTimers());

it('rings a block through edits elsewhere, and a second flash restarts the time', () => {
  vi.useFakeTimers();
  const editor = new Editor({
    element: document.createElement('div'),
    extensions: noteEditorExtensions(),
    content: doc(p(t('intro')), node('heading', { level: 2 }, t('Goal'))),
  });
  const ringed = () => [...editor.view.dom.querySelectorAll(`.${FLASH_CLASS}`)].map((el) => el.textContent);

  flashBlock(editor, 7, 'start');
  editor.commands.insertContentAt(1, 'an ');
  expect(ringed()).toEqual(['Goal']);
  vi.advanceTimersByTime(FLASH_MS - 100);
  flashBlock(editor, 10, 'start');
  vi.advanceTimersByTime(200);
  expect(ringed()).toEqual(['Goal']);
  vi.advanceTimersByTime(FLASH_MS);
  expect(ringed()).toEqual([]);
  editor.destroy();
});
