// The feedback form's rules: when it may be sent, and the report it sends.

export type FeedbackType = 'bug' | 'feature' | 'general';
export type FeedbackSeverity = 'low' | 'medium' | 'high' | 'blocker';
export type FeedbackArea = 'editor' | 'sync_storage' | 'performance' | 'other';

export const SUBJECT_MAX = 120;
export const DETAILS_MAX = 2000;
const SUBJECT_MIN = 3;

export const FEEDBACK_TYPES: { value: FeedbackType; label: string; icon: 'warning' | 'spark' | 'feedback' }[] = [
  { value: 'bug', label: 'Bug Report', icon: 'warning' },
  { value: 'feature', label: 'Suggestion', icon: 'spark' },
  { value: 'general', label: 'Feedback', icon: 'feedback' },
];

export const FEEDBACK_AREAS: { value: FeedbackArea; label: string }[] = [
  { value: 'editor', label: 'Editor & Canvas' },
  { value: 'sync_storage', label: 'Storage & Database' },
  { value: 'performance', label: 'Speed & Memory' },
  { value: 'other', label: 'General / Other' },
];

export const FEEDBACK_SEVERITIES: { value: FeedbackSeverity; label: string }[] = [
  { value: 'low', label: 'Low (Minor Polish)' },
  { value: 'medium', label: 'Medium (Annoyance)' },
  { value: 'high', label: 'High (Major Feature Broken)' },
  { value: 'blocker', label: 'Blocker (Crash / Data Loss)' },
];

export interface FeedbackForm {
  type: FeedbackType;
  severity: FeedbackSeverity;
  area: FeedbackArea;
  subject: string;
  details: string;
  email: string;
  includeDiagnostics: boolean;
}

export interface OfflineConditions {
  browserOffline: boolean;
  airGapped: boolean;
  reachable: boolean;
  isOnline: boolean;
}

export function isOffline(conditions: OfflineConditions): boolean {
  return conditions.browserOffline || conditions.airGapped || !conditions.reachable || !conditions.isOnline;
}

/**
 * The field limits count UTF-16 units, as the web view does; the minimum counts code points,
 * as the native validation does, so that a subject of two emoji is refused here too.
 */
export function canSubmitFeedback(form: Pick<FeedbackForm, 'subject' | 'details'>, offline: boolean): boolean {
  return (
    [...form.subject.trim()].length >= SUBJECT_MIN &&
    form.subject.length <= SUBJECT_MAX &&
    form.details.length <= DETAILS_MAX &&
    !offline
  );
}

export interface ClientMetadata {
  screenResolution: string;
  windowSize: string;
  devicePixelRatio: number;
  locale: string;
  theme: 'dark' | 'light';
}

export function clientMetadata(win: Window = window): ClientMetadata {
  return {
    screenResolution: `${win.screen.width}x${win.screen.height}`,
    windowSize: `${win.innerWidth}x${win.innerHeight}`,
    devicePixelRatio: win.devicePixelRatio,
    locale: win.navigator.language,
    theme: win.document.documentElement.classList.contains('dark') ? 'dark' : 'light',
  };
}

export function feedbackPayload(form: FeedbackForm, metadata: ClientMetadata): Record<string, unknown> {
  const email = form.email.trim();
  return {
    feedbackType: form.type,
    subject: form.subject.trim(),
    message: form.details.trim(),
    ...(email ? { email } : {}),
    includeDiagnostics: form.includeDiagnostics,
    ...(form.type === 'bug' ? { severity: form.severity } : {}),
    componentArea: form.area,
    clientMetadata: metadata,
  };
}
