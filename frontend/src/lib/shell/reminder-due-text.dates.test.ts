import { describe, expect, it } from 'vitest';
import { reminderDueText } from './reminder-due-text';

describe('reminder due text', () => {
  const now = new Date(2024, 2, 13, 10, 0);
  it.each([
    ['', '', ''],
    ['15:00', '2024-03-13', 'Today at 3:00 PM'],
    ['9:30 am', '2024-03-14', 'Tomorrow at 9:30 AM'],
    ['2024-03-13T18:45', null, 'Today at 6:45 PM'],
    ['', '2024-03-14', 'Tomorrow'],
    ['', '2024-05-03', '2024-05-03'],
    ['16:00', '', 'Today at 4:00 PM'],
    ['soon', '', 'soon'],
  ])('time %j and date %j give %j', (time, date, text) => {
    expect(reminderDueText(time, date, now)).toBe(text);
  });

  it('names another day by its short month and day', () => {
    const expected = new Date(2024, 4, 3).toLocaleDateString(undefined, { month: 'short', day: 'numeric' });
    expect(reminderDueText('09:15', '2024-05-03', now)).toBe(`${expected} at 9:15 AM`);
  });
});
