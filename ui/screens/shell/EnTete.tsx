// The header: the reduced form over the set-up and PIN screens, and the full form.
import { useLayoutEffect, useRef } from 'preact/hooks';
import { NOM_APPLICATION } from '../../core/identity';
import { ajusterTexte, reinitialiserTexte } from './ajustementTexte';
import type { Disposition } from './classeAppareil';
import { Icone } from '../../widgets/Icone';
import type { Theme } from './theme';

function Logos({ disposition }: { disposition: Disposition }) {
  return (
    <>
      <img class="mavelo-logo-app" src="/favicon.svg" alt={`Logo VAV ${NOM_APPLICATION}`} width={30} height={30} />
      {disposition === 'bureau' && (
        <span class="mavelo-badge-editeur">
          <img src="/medias/logos/logo-mavelo.svg" alt="Logo officiel MAVELO" height={22} />
        </span>
      )}
    </>
  );
}

function Titre({ telephone }: { telephone: boolean }) {
  const ref = useRef<HTMLHeadingElement>(null);
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const ajuster = () => (telephone ? ajusterTexte(el, { min: 10, max: 16.5 }) : reinitialiserTexte(el));
    ajuster();
    window.addEventListener('resize', ajuster);
    window.addEventListener('orientationchange', ajuster);
    return () => {
      window.removeEventListener('resize', ajuster);
      window.removeEventListener('orientationchange', ajuster);
    };
  }, [telephone]);
  return (
    <span ref={ref} class="mavelo-titre-app">
      {NOM_APPLICATION}
    </span>
  );
}

export function EnTeteReduit({ disposition, telephone }: { disposition: Disposition; telephone: boolean }) {
  return (
    <header class="mavelo-entete mavelo-entete-reduit">
      <div class="mavelo-entete-gauche">
        <Logos disposition={disposition} />
        <Titre telephone={telephone} />
      </div>
    </header>
  );
}

export interface ProprietesEnTete {
  disposition: Disposition;
  telephone: boolean;
  surAccueil: boolean;
  theme: Theme;
  barreRepliee: boolean;
  collaborateur: boolean;
  identifiant: string;
  parametresVisibles: boolean;
  surRetour: () => void;
  surMenu: () => void;
  surBasculerBarre: () => void;
  surTheme: () => void;
  surParametres: () => void;
  surVerrou: () => void;
}

export function EnTete(p: ProprietesEnTete) {
  const sombre = p.theme === 'sombre';
  return (
    <header class="mavelo-entete">
      <div class="mavelo-entete-gauche">
        {!p.surAccueil && p.disposition === 'tablette' && (
          <button type="button" class="mavelo-btn-entete" aria-label="Retour" title="Retour" onClick={p.surRetour}>
            <Icone nom="chevron-gauche" taille={18} />
          </button>
        )}
        {p.disposition !== 'bureau' && (
          <button
            type="button"
            class="mavelo-btn-entete mavelo-btn-menu"
            aria-label="Menu principal — Modules"
            title="Menu principal"
            onClick={p.surMenu}
          >
            <Icone nom="menu" taille={18} />
            <span>Modules</span>
          </button>
        )}
        {p.disposition === 'bureau' && (
          <button type="button" class="mavelo-btn-entete mavelo-btn-texte" onClick={p.surBasculerBarre}>
            {p.barreRepliee ? 'Afficher menu' : 'Masquer menu'}
          </button>
        )}
        <Logos disposition={p.disposition} />
        <Titre telephone={p.telephone} />
      </div>
      <div class="mavelo-entete-droite">
        {!p.telephone && (
          <button type="button" class="mavelo-btn-entete" aria-label="Changer de thème" title="Changer de thème" onClick={p.surTheme}>
            <Icone nom={sombre ? 'mode-clair' : 'mode-sombre'} taille={18} />
          </button>
        )}
        {p.parametresVisibles && (
          <button type="button" class="mavelo-btn-entete" aria-label="Paramètres" title="Paramètres" onClick={p.surParametres}>
            <Icone nom="parametres" taille={18} />
          </button>
        )}
        <button
          type="button"
          class="mavelo-btn-entete"
          aria-label={p.collaborateur ? 'Déconnecter la session Wi-Fi' : 'Verrouiller la session'}
          title={p.collaborateur ? `Déconnexion (${p.identifiant})` : `Verrouiller (${p.identifiant})`}
          onClick={p.surVerrou}
        >
          <Icone nom="cadenas" taille={18} />
        </button>
      </div>
    </header>
  );
}
