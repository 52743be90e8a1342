// How strong a master password is. The estimator and its word lists are large: they load in a
// chunk of their own the first time a password is rated, and the estimator is made once.
import type { ZxcvbnFactory } from '@zxcvbn-ts/core';

export interface PasswordRating {
  score: 0 | 1 | 2 | 3 | 4;
  label: string;
  barClass: string;
  textClass: string;
  warning: string;
  suggestions: string[];
  crackTime: string;
}

const LEVELS = [
  { label: 'Very Weak', barClass: 'bg-rose-500', textClass: 'text-rose-600 dark:text-rose-400' },
  { label: 'Weak', barClass: 'bg-orange-500', textClass: 'text-orange-600 dark:text-orange-400' },
  { label: 'Fair', barClass: 'bg-amber-500', textClass: 'text-amber-600 dark:text-amber-400' },
  { label: 'Strong', barClass: 'bg-emerald-500', textClass: 'text-emerald-600 dark:text-emerald-400' },
  { label: 'Very Strong', barClass: 'bg-emerald-600', textClass: 'text-emerald-500 dark:text-emerald-400' },
] as const;

export const EMPTY_RATING: PasswordRating = {
  score: 0,
  label: '',
  barClass: 'bg-black/10 dark:bg-white/10',
  textClass: '',
  warning: '',
  suggestions: [],
  crackTime: '',
};

let estimator: Promise<ZxcvbnFactory> | null = null;

function loadEstimator(): Promise<ZxcvbnFactory> {
  estimator ??= Promise.all([
    import('@zxcvbn-ts/core'),
    import('@zxcvbn-ts/language-common'),
    import('@zxcvbn-ts/language-en'),
  ]).then(
    ([core, common, english]) =>
      new core.ZxcvbnFactory({
        translations: english.translations,
        graphs: common.adjacencyGraphs,
        dictionary: { ...common.dictionary, ...english.dictionary },
      }),
    (error) => {
      estimator = null;
      throw error;
    },
  );
  return estimator;
}

/** The rating of a password; an empty one rates as nothing. */
export async function ratePassword(password: string): Promise<PasswordRating> {
  if (!password) return EMPTY_RATING;
  const result = (await loadEstimator()).check(password);
  const score = Math.max(0, Math.min(4, result.score)) as PasswordRating['score'];
  return {
    score,
    ...LEVELS[score],
    warning: result.feedback.warning ?? '',
    suggestions: result.feedback.suggestions ?? [],
    crackTime: result.crackTimes.offlineSlowHashingXPerSecond.display ?? '',
  };
}

/** How many of the meter's four segments a score fills: one for 0 and 1, then one per step. */
export const filledSegments = (score: number) => Math.max(1, Math.min(4, score));
