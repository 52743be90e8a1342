import { describe, expect, it } from 'vitest';
import { findPreset } from '$lib/editor/presets/block-presets';
import { blockPayload, columnPayload, COLUMN_LAYOUTS, filteredBlocks, writeDragData } from './block-cards';

class FakeTransfer {
  data = new Map<string, string>();
  effectAllowed = 'none';
  setData(type: string, value: string) {
    this.data.set(type, value);
  }
}

describe('the block cards', () => {
  it('finds only "Table" for "grid": the column layouts are never in Page Blocks', () => {
    expect(filteredBlocks(' Grid ').map((p) => p.name)).toEqual(['Table']);
    expect(filteredBlocks('')).toHaveLength(17);
  });

  it('drags "Inline Task" as its id alone, and a column layout with its markup and Markdown', () => {
    const inline = new FakeTransfer();
    writeDragData(inline as unknown as DataTransfer, blockPayload(findPreset('task-inline')!));
    expect([...inline.data.keys()]).toEqual(['kestry/block-id']);
    expect(inline.effectAllowed).toBe('copy');

    const columns = new FakeTransfer();
    writeDragData(columns as unknown as DataTransfer, columnPayload(COLUMN_LAYOUTS[3]));
    expect(columns.data.get('kestry/block-html')).toContain('data-layout="split1-2"');
    expect(columns.data.get('text/plain')).toBe('| Sidebar | Main Content |\n| :--- | :--- |\n|  |  |\n\n');
  });
});
