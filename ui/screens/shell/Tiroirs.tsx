// The two drawers: "Modules" (main menu) and "Plus" (opened from the bottom bar).
import type { ComponentChildren } from 'preact';
import type { DescripteurModule } from '../../core/catalogue';
import { Icone } from '../../widgets/Icone';
import type { EntreeMenu } from './menus';
import type { CleEcran } from './navigation';
import type { Theme } from './theme';

export const TEXTE_PASTILLE_MAJ = 'Pensez à vérifier les mises à jour si vous le souhaitez';

export function Pastille() {
  return <span class="mavelo-pastille" title={TEXTE_PASTILLE_MAJ} />;
}

interface ProprietesCommunes {
  modules: readonly DescripteurModule[];
  entrees: readonly EntreeMenu[];
  ecranCourant: CleEcran;
  moduleCourant: string;
  theme: Theme;
  collaborateur: boolean;
  surFermer: () => void;
  surEcran: (e: EntreeMenu) => void;
  surModule: (id: string) => void;
  surTheme: () => void;
  surVerrou: () => void;
}

function Cadre(p: { titre: string; surFermer: () => void; children: ComponentChildren; id: string }) {
  return (
    <div class="mavelo-tiroir-fond" onClick={p.surFermer}>
      <nav class="mavelo-tiroir" id={p.id} aria-label={p.titre} onClick={(e) => e.stopPropagation()}>
        <div class="mavelo-tiroir-barre">
          <button type="button" class="mavelo-btn-tiroir" onClick={p.surFermer}>
            <Icone nom="chevron-gauche" /> Retour
          </button>
          <span class="mavelo-tiroir-titre">{p.titre}</span>
          <button type="button" class="mavelo-btn-tiroir" onClick={p.surFermer}>
            <Icone nom="fermer" /> Fermer
          </button>
        </div>
        <div class="mavelo-tiroir-contenu">{p.children}</div>
      </nav>
    </div>
  );
}

function Section({ titre, children }: { titre: string; children: ComponentChildren }) {
  return (
    <div class="mavelo-tiroir-section">
      <div class="mavelo-tiroir-section-titre">{titre}</div>
      {children}
    </div>
  );
}

function Element(p: { icone: string; libelle: string; actif?: boolean; danger?: boolean; pastille?: boolean; surClic: () => void }) {
  const classes = ['mavelo-tiroir-entree', p.actif ? 'mavelo-actif' : '', p.danger ? 'mavelo-danger' : ''].join(' ');
  return (
    <button type="button" class={classes} aria-current={p.actif ? 'page' : undefined} onClick={p.surClic}>
      <Icone nom={p.icone} taille={18} />
      <span>{p.libelle}</span>
      {p.pastille && <Pastille />}
    </button>
  );
}

function ElementsEcrans({ p, entrees }: { p: ProprietesCommunes; entrees: readonly EntreeMenu[] }) {
  return (
    <>
      {entrees.map((e) => (
        <Element
          key={e.ecran}
          icone={e.icone}
          libelle={e.libelle}
          pastille={e.pastille}
          actif={p.ecranCourant === e.ecran}
          surClic={() => p.surEcran(e)}
        />
      ))}
    </>
  );
}

function ElementsModules({ p, modules }: { p: ProprietesCommunes; modules: readonly DescripteurModule[] }) {
  return (
    <>
      {modules.map((m) => (
        <Element
          key={m.id}
          icone={m.icone}
          libelle={m.nom}
          actif={p.ecranCourant === 'module' && p.moduleCourant === m.id}
          surClic={() => p.surModule(m.id)}
        />
      ))}
    </>
  );
}

export function TiroirModules(p: ProprietesCommunes) {
  const outils = p.entrees.filter((e) => e.ecran !== 'accueil');
  return (
    <Cadre titre="Modules" surFermer={p.surFermer} id="mavelo-tiroir-modules">
      <Section titre="Navigation">
        <Element
          icone="accueil"
          libelle=" Tableau de bord"
          actif={p.ecranCourant === 'accueil'}
          surClic={() => p.surEcran({ ecran: 'accueil', libelle: '', icone: 'accueil', reinitialiser: true })}
        />
      </Section>
      {p.modules.length > 0 && (
        <Section titre="Modules métier">
          <ElementsModules p={p} modules={p.modules} />
        </Section>
      )}
      {outils.length > 0 && (
        <Section titre="Compte, Outils & Administration">
          <ElementsEcrans p={p} entrees={outils} />
        </Section>
      )}
      <Section titre="Session & Affichage">
        <ElementsThemeEtVerrou p={p} libelleVerrou="Verrouiller la session" />
      </Section>
    </Cadre>
  );
}

/** The theme switch and the lock (or, for a collaborator, the Wi-Fi sign-out). */
function ElementsThemeEtVerrou({ p, libelleVerrou }: { p: ProprietesCommunes; libelleVerrou: string }) {
  return (
    <>
      <Element
        icone={p.theme === 'clair' ? 'mode-sombre' : 'mode-clair'}
        libelle={p.theme === 'clair' ? 'Mode sombre' : 'Mode clair'}
        surClic={p.surTheme}
      />
      <Element icone="cadenas" libelle={p.collaborateur ? 'Déconnexion Wi-Fi' : libelleVerrou} danger surClic={p.surVerrou} />
    </>
  );
}

export function TiroirPlus(p: ProprietesCommunes) {
  const autres = p.modules.slice(3);
  return (
    <Cadre titre="Plus" surFermer={p.surFermer} id="mavelo-tiroir-plus">
      {autres.length > 0 && (
        <Section titre="Autres modules">
          <ElementsModules p={p} modules={autres} />
        </Section>
      )}
      <Section titre="Compte, Outils & Administration">
        <ElementsEcrans p={p} entrees={p.entrees} />
      </Section>
      <Section titre="Affichage & Session">
        <ElementsThemeEtVerrou p={p} libelleVerrou="Verrouiller" />
      </Section>
    </Cadre>
  );
}
