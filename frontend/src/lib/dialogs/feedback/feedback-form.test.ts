import { describe, expect, it } from 'vitest';
import { canSubmitFeedback, feedbackPayload, isOffline, type ClientMetadata, type FeedbackForm } from './feedback-form';

const ONLINE = { browserOffline: false, airGapped: false, reachable: true, isOnline: true };

describe('when feedback can be sent', () => {
  it.each([
    ['two letters inside spaces', '  ab  ', '', true, false],
    ['three letters', 'abc', '', true, true],
    ['two emoji (four UTF-16 units)', '😀😀', '', true, false],
    ['three emoji', '😀😀😀', '', true, true],
    ['120 characters', 'a'.repeat(120), '', true, true],
    ['121 characters', 'a'.repeat(121), '', true, false],
    ['2,000 characters of details', 'abc', 'd'.repeat(2000), true, true],
    ['2,001 characters of details', 'abc', 'd'.repeat(2001), true, false],
    ['a good subject while offline', 'abc', '', false, false],
  ])('%s', (_case, subject, details, online, can) => {
    expect(canSubmitFeedback({ subject, details }, !online)).toBe(can);
  });

  it.each([
    ['online', {}, false],
    ['the web view offline', { browserOffline: true }, true],
    ['air-gapped', { airGapped: true }, true],
    ['the probe unreachable', { reachable: false }, true],
    ['the start-up probe offline', { isOnline: false }, true],
  ])('%s', (_case, change, offline) => {
    expect(isOffline({ ...ONLINE, ...change })).toBe(offline);
  });
});

describe('the feedback payload', () => {
  const metadata: ClientMetadata = { screenResolution: '1920x1080', windowSize: '1360x880', devicePixelRatio: 1, locale: 'en-GB', theme: 'dark' };
  const form: FeedbackForm = {
    type: 'bug',
    severity: 'high',
    area: 'performance',
    subject: '  Slow start  ',
    details: '  It takes long.\n',
    email: ' ann@example.com ',
    includeDiagnostics: true,
  };

  it('a bug report carries its severity and the trimmed texts', () => {
    expect(feedbackPayload(form, metadata)).toEqual({
      feedbackType: 'bug',
      subject: 'Slow start',
      message: 'It takes long.',
      email: 'ann@example.com',
      includeDiagnostics: true,
      severity: 'high',
      componentArea: 'performance',
      clientMetadata: metadata,
    });
  });

  it.each([
    ['a suggestion', { type: 'feature' as const }, ['severity']],
    ['general feedback', { type: 'general' as const }, ['severity']],
    ['a blank e-mail', { email: '   ' }, ['email']],
  ])('%s leaves keys out', (_case, change, missing) => {
    const payload = feedbackPayload({ ...form, ...change }, metadata);
    for (const key of missing) expect(payload).not.toHaveProperty(key);
  });

  it('empty details send an empty message', () => {
    expect(feedbackPayload({ ...form, details: '' }, metadata).message).toBe('');
  });
});
