// Test doubles of the three hosts, installed on the global object the bridge reads.
import { vi } from 'vitest';
import type { MaveloNative } from './hote';

export type Appel = { commande: string; args: unknown };

/** Desktop host whose commands answer from `reponses` (a function rejects when it throws), built for `plateforme` when given. */
export function installerBureau(reponses: Record<string, (args: unknown) => unknown>, plateforme?: string): Appel[] {
  const appels: Appel[] = [];
  vi.stubGlobal('__MAVELO_HOST__', {
    kind: 'desktop',
    ...(plateforme === undefined ? {} : { plateforme }),
    invoke: async (commande: string, args: unknown) => {
      appels.push({ commande, args });
      const reponse = reponses[commande];
      if (!reponse) throw `unknown command ${commande}`;
      return reponse(args);
    },
  });
  return appels;
}

/** Android hybrid runtime carrying `plugin`; `natif` false mimics the runtime in a browser. */
export function installerAndroid(plugin: MaveloNative, natif = true): void {
  vi.stubGlobal('__MAVELO_RUNTIME__', {
    isNativePlatform: () => natif,
    plugins: { MaveloNative: plugin },
  });
}

export interface FauxElement {
  tag: string;
  style: Record<string, string>;
  attributs: Record<string, string>;
  href?: string;
  download?: string;
  rel?: string;
  tabIndex?: number;
  clics: number;
  retire: boolean;
  click(): void;
  remove(): void;
  setAttribute(nom: string, valeur: string): void;
  contentWindow?: FausseFenetreCadre | null;
  contentDocument?: FauxDocumentCadre | null;
}

export interface FauxDocumentCadre {
  ecrit: string;
  ferme: boolean;
  open(): void;
  write(html: string): void;
  close(): void;
}

export interface FausseFenetreCadre {
  document: FauxDocumentCadre;
  focus: () => void;
  print: () => void;
  impressions: number;
}

/** A page just large enough for the download link and the print frame. */
export function installerPage(options: { cadreSansDocument?: boolean; impressionCadreEchoue?: boolean } = {}) {
  const elements: FauxElement[] = [];
  const fenetre = { impressions: 0, ouvertures: [] as unknown[][] };
  const creer = (tag: string): FauxElement => {
    const element: FauxElement = {
      tag,
      style: {},
      attributs: {},
      clics: 0,
      retire: false,
      click() {
        this.clics += 1;
      },
      remove() {
        this.retire = true;
      },
      setAttribute(nom, valeur) {
        this.attributs[nom] = valeur;
      },
    };
    if (tag === 'iframe' && !options.cadreSansDocument) {
      const doc: FauxDocumentCadre = {
        ecrit: '',
        ferme: false,
        open() {},
        write(html) {
          this.ecrit += html;
        },
        close() {
          this.ferme = true;
        },
      };
      const cadre: FausseFenetreCadre = {
        document: doc,
        impressions: 0,
        focus: () => {},
        print: () => {
          if (options.impressionCadreEchoue) throw new Error('print blocked');
          cadre.impressions += 1;
        },
      };
      element.contentWindow = cadre;
      element.contentDocument = doc;
    } else if (tag === 'iframe') {
      element.contentWindow = null;
      element.contentDocument = null;
    }
    elements.push(element);
    return element;
  };
  vi.stubGlobal('document', {
    createElement: creer,
    body: { appendChild: (e: FauxElement) => e },
  });
  vi.stubGlobal('window', {
    print: () => {
      fenetre.impressions += 1;
    },
    open: (...args: unknown[]) => {
      fenetre.ouvertures.push(args);
      return null;
    },
  });
  return { elements, fenetre };
}
