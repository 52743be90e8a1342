// Dictionaries, settings, the user profile, modules and the application cache.
import { invoke } from './bridge';
import { orFallback, quietly } from './call';
import type { AppConfig, BootstrapState, UserProfile } from './types';

// The stored custom words after the change; null when it failed ([] is a list like any other).
async function dictionaryWords(name: string, word: string): Promise<string[] | null> {
  try {
    const config = await invoke<AppConfig | null>(name, { word });
    return Array.isArray(config?.customDictionary) ? config.customDictionary : null;
  } catch {
    return null;
  }
}

export const settingsApi = {
  getSettings: () => orFallback<AppConfig>('get_settings', undefined, {}),
  saveSettings: (settings: Partial<AppConfig>) => quietly('save_settings', { settings }, 'Error saving settings:'),
  // Rejects, for callers that say which setting failed or act on the failure themselves.
  writeSettings: (settings: Partial<AppConfig>) => invoke<void>('save_settings', { settings }),
  importCustomDictionary: (name: string, words: string[], language?: string | null) =>
    invoke<Record<string, unknown>>('import_custom_dictionary', { name, language: language ?? null, words }),
  getCustomDictionaries: () => orFallback<Record<string, unknown>[]>('get_custom_dictionaries', undefined, []),
  deleteCustomDictionary: async (id: string) => {
    try {
      const result = await invoke<{ success?: boolean } | null>('delete_custom_dictionary', { id });
      return result?.success === true;
    } catch {
      return false;
    }
  },
  getDictionaryWords: (dictionaryId?: string | null) =>
    orFallback<string[]>('get_dictionary_words', { dictionaryId: dictionaryId ?? null }, []),
  addDictionaryWord: (word: string) => dictionaryWords('add_dictionary_word', word),
  removeDictionaryWord: (word: string) => dictionaryWords('remove_dictionary_word', word),
  getAvailableSpellcheckLanguages: () =>
    orFallback<Record<string, unknown>[]>('get_available_spellcheck_languages', undefined, []),
  getUserProfile: () => invoke<UserProfile | null>('get_user_profile'),
  saveUserProfile: (profile: UserProfile) => invoke<UserProfile>('save_user_profile_command', { profile }),
  getBootstrapState: () => invoke<BootstrapState>('get_bootstrap_state'),
  getInstalledModules: () => orFallback<Record<string, unknown>[]>('get_installed_modules', undefined, []),
  installModule: (moduleId: string) => quietly('install_module', { moduleId }, 'Error installing module:'),
  uninstallModule: (moduleId: string) => quietly('uninstall_module', { moduleId }, 'Error uninstalling module:'),
  clearAppCache: () => orFallback<number>('clear_app_cache', undefined, 0),
  setEfficiencyMode: (enabled: boolean) => quietly('set_efficiency_mode', { enabled }),
  getEfficiencyMode: () => orFallback('get_efficiency_mode', undefined, false),
};
