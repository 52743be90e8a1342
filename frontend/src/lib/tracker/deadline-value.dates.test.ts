import { describe, expect, it } from 'vitest';
import { deadlineFields, deadlineLabel, deadlineValue } from './deadline-value';

describe('the deadline popover', () => {
  it.each([
    ['2024-03-05T17:30:00', { date: '2024-03-05', time: '5:30 PM', noTime: false }],
    ['2024-03-05', { date: '2024-03-05', time: '', noTime: true }],
    [null, { date: '2024-01-01', time: '', noTime: true }],
    ['next week', { date: 'next week', time: '', noTime: true }],
  ])('opens %j as %j', (value, fields) => {
    expect(deadlineFields(value, '2024-01-01')).toEqual(fields);
  });

  it.each([
    [['2024-03-05', '5:30 PM', false], '2024-03-05T17:30:00'],
    [['2024-03-05', '9:05 pm', false], '2024-03-05T21:05:00'],
    [['2024-03-05', '12:00 AM', false], '2024-03-05T00:00:00'],
    [['2024-03-05', '12:15 PM', false], '2024-03-05T12:15:00'],
    [['2024-03-05', '08:15', false], '2024-03-05T08:15:00'],
    [['2024-03-05', '5:30 PM', true], '2024-03-05'],
    [['', '5:30 PM', false], null],
  ] as const)('saves %j as %j', ([date, time, noTime], value) => {
    expect(deadlineValue(date, time, noTime)).toBe(value);
  });

  it.each([
    ['2024-03-05', 'Mar 5'],
    ['2024-03-05T17:30:00', 'Mar 5, 5:30 PM'],
    ['soon', 'soon'],
  ])('labels %j as %j', (value, label) => {
    expect(deadlineLabel(value)).toBe(label);
  });
});
