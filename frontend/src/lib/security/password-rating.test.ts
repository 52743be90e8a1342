import { describe, expect, it } from 'vitest';
import { filledSegments, ratePassword } from './password-rating';

describe('the password rating', () => {
  it('rates a very common password 0 "Very Weak" with one rose segment and a warning', async () => {
    const rating = await ratePassword('password');
    expect([rating.score, rating.label, rating.barClass, filledSegments(rating.score)]).toEqual([0, 'Very Weak', 'bg-rose-500', 1]);
    expect(rating.warning).not.toBe('');
  });

  it('rates a long passphrase of unrelated words 3 or more, with a crack time', async () => {
    const rating = await ratePassword('marble violin tundra saucepan orbit');
    expect(rating.score).toBeGreaterThanOrEqual(3);
    expect(rating.crackTime).not.toBe('');
  });

  it('rates an empty password as nothing', async () => {
    expect(await ratePassword('')).toMatchObject({ score: 0, label: '', warning: '', suggestions: [], crackTime: '' });
  });

  it.each([
    [0, 1],
    [1, 1],
    [2, 2],
    [3, 3],
    [4, 4],
  ])('a score of %d fills %d segments', (score, segments) => {
    expect(filledSegments(score)).toBe(segments);
  });
});
